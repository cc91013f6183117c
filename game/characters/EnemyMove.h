#pragma once
// A character moved by the touch stick relative to its own facing, with
// gravity and a jump on "Jump" (the little one's hop).

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/physics/CharacterMover.h"

namespace game {

class EnemyMove : public engine::Component {
public:
    float speed = 6.0f;
    float jumpSpeed = 8.0f;
    float gravity = 20.0f;
    glm::vec3 moveDirection{0.0f};
    engine::Ref<engine::CharacterMover> controller;

    void onStart() override;
    void onUpdate() override;
};

}  // namespace game
