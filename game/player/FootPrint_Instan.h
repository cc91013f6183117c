#pragma once
// The footprint trail: puts its walker at the player, lets it walk to its
// destination and lays a copy of the footprint under the walker every 0.3 s
// until the walker is within its stopping distance; then the walker goes and
// the prints stay.

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/nav/NavMeshAgent.h"

namespace game {

class GameManager;
class NavMeshMove;

class FootPrint_Instan : public engine::Component {
public:
    engine::ObjectRef NavObj;     // the walker (the trail's child 1)
    engine::ObjectRef FootPrint;  // the print copied (the trail's child 0)
    engine::Ref<NavMeshMove> agent;
    engine::Ref<engine::NavMeshAgent> MeshAgent;
    engine::ObjectRef clone;  // the print laid last
    float heightAdjustment = 0.0f;
    engine::Ref<GameManager> GM;

    void onStart() override;

    // How many prints this trail has laid.
    int printsLaid() const { return m_prints; }

private:
    engine::Routine trail();
    void layPrint();
    int m_prints = 0;
};

}  // namespace game
