#pragma once
// A character who waits until the player comes near, then runs its route of
// points from one to the next, round and round, on the navigation mesh.

#include <vector>

#include "engine/core/Component.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/characters/CharacterSupport.h"

namespace game {

class RunFromPLayerAi : public engine::Component {
public:
    engine::ObjectRef Player;
    engine::ObjectRef mainModel;
    int DetectDistance = 0;
    float MoveSpeed = 1.0f;
    int MinDist = 2;
    std::vector<engine::ObjectRef> points;
    int destPoint = 0;
    engine::Ref<engine::NavMeshAgent> agent;

    void onStart() override;
    void onUpdate() override;

    void GotoNextPoint();

private:
    void setRun(bool value);
    bool m_noRoute = false;
    bool m_rested = false;
    std::size_t m_refusedInARow = 0;
    characters::WarnOnce m_noAgent;
};

}  // namespace game
