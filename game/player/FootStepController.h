#pragma once
// On a level object that wants a footprint trail leading the player to it:
// at start it spawns the level controller's trail template under itself and
// starts the trail.

#include "engine/core/Component.h"

namespace game {

class FootStepController : public engine::Component {
public:
    void onStart() override;
};

}  // namespace game
