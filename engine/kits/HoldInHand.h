#pragma once
// Keeps an object (a trophy, keys, a phone) in a character's hand: every
// frame after the character moved and posed, the object is put at the node
// `Node` ("hand.R" by default) of the first active ModelRenderer at or under
// `Holder` that has such a node (so a player switching models keeps holding
// it), moved by `Offset` and turned by `Turn` (degrees, the scene format's
// order) in the hand's own axes. With no such model the object stays where it is.
//
//   {"type": "HoldInHand", "Holder": "@player", "Node": "hand.R", "Offset": [0, -0.05, 0.08]}

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {

class ModelRenderer;

class HoldInHand : public Component {
public:
    ObjectRef Holder;
    std::string Node = "hand.R";
    glm::vec3 Offset{0.0f};
    glm::vec3 Turn{0.0f};

    void onLateUpdate() override;
    // Puts the object in the hand now; false when no model of the holder has the node.
    bool place();
    // The model whose hand holds the object this frame (null: none).
    ModelRenderer* hand();
};

}  // namespace engine
