#pragma once
// Beside the level controller: the player objects and models, and which
// model the player's animation drives.

#include <vector>

#include "engine/core/Component.h"

namespace game {

class PlayerActive : public engine::Component {
public:
    std::vector<engine::ObjectRef> Player;
    std::vector<engine::ObjectRef> PlayerModels;
    engine::ObjectRef activeplayer;
    engine::ObjectRef activemodel;

    void onStart() override;

    engine::ObjectRef ActivePlayer() const { return activeplayer; }
    engine::ObjectRef ActiveModel() const { return activemodel; }
    // Makes PlayerModels[val] (0 to 3) the model the player's animation drives; it does not show or hide models.
    void ChangeModel(int val);
};

}  // namespace game
