#pragma once
// A bus stop's waiting passengers: while anything stays in the volume, each
// idle passenger is swapped for its walking version (entry i for entry i).

#include <vector>

#include "engine/core/Component.h"

namespace game {

class Idle2Walk : public engine::Component {
public:
    std::vector<engine::ObjectRef> IdlePassangers;
    std::vector<engine::ObjectRef> WalkPassangers;

    void onTriggerStay(const engine::Contact& other) override;
    void WalkPlayers();

private:
    bool m_warnedLengths = false;
};

}  // namespace game
