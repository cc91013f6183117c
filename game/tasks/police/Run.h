#pragma once
// A running suspect: he flees to his current waypoint while the player is
// near and stands still when she falls back. He waits at each waypoint until
// the waypoint switches along his route give him the next one (`index`).

#include <vector>

#include "engine/core/Component.h"
#include "engine/nav/NavMeshAgent.h"

namespace game {

class Run : public engine::Component {
public:
    static engine::Ref<Run> Instance;

    engine::Ref<engine::NavMeshAgent> agent;
    engine::ObjectRef Main_Model;
    float player_detectrange = 0.0f;
    float Min_Distance = 0.0f;
    float move_speed = 0.0f;
    engine::ObjectRef Target;
    std::vector<engine::ObjectRef> waypoints;
    engine::ObjectRef player;
    int index = 0;
    bool walk = false;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

private:
    engine::ObjectRef currentWaypoint();
    void setMoving(bool moving);
    bool m_warnedPastRoute = false;
};

}  // namespace game
