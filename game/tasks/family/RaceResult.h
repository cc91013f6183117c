#pragma once
// The finish line: when she reaches it the level ends and her opponent stops
// running.

#include "engine/core/Component.h"
#include "game/core/GameManager.h"

namespace game {

class RaceResult : public engine::Component {
public:
    engine::Ref<GameManager> GM;
    engine::ObjectRef Oppenent;

    void onTriggerEnter(const engine::Contact& other) override;
};

}  // namespace game
