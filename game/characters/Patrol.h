#pragma once
// The point-loop walker: sends its agent from point to point of its own list
// and round again, for as long as it is enabled.

#include <vector>

#include "engine/core/Component.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/characters/CharacterSupport.h"

namespace game {

class Patrol : public engine::Component {
public:
    std::vector<engine::ObjectRef> points;
    int destPoint = 0;
    engine::Ref<engine::NavMeshAgent> agent;

    void onStart() override;
    void onUpdate() override;

    void GotoNextPoint();

private:
    // Points in a row whose destination was refused; a whole lap of them and it gives up.
    std::size_t m_refusedInARow = 0;
    bool m_givenUp = false;
    characters::WarnOnce m_noAgent;
    characters::WarnOnce m_noPoints;
};

}  // namespace game
