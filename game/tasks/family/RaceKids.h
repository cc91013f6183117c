#pragma once
// The start of the race: on contact the screen covers for a second, she is
// put on the start line, the race comes on, and the level ends 9 s later
// whatever happens (or sooner at the finish line).

#include <vector>

#include "engine/core/Component.h"
#include "game/core/GameManager.h"

namespace game {

class RaceKids : public engine::Component {
public:
    engine::Ref<GameManager> GM;
    engine::ObjectRef Player;
    engine::ObjectRef PlayerKickPosition;
    engine::ObjectRef NextParticle;
    std::vector<engine::ObjectRef> Onobject;
    std::vector<engine::ObjectRef> OffObject;

    void onTriggerEnter(const engine::Contact& other) override;

private:
    bool m_started = false;
};

}  // namespace game
