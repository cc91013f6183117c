#pragma once
// A car that drives itself along a route of waypoints while it is enabled:
// it steers at the next waypoint, slows for sharp turns, and at the last one
// (unless `Loop`) brakes to a stop and holds there. Disabled, it lets go of
// the pedals and the wheel and the car rolls on; enabled again, it carries
// on towards the waypoint it was heading for.

#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/kits/VehicleController.h"

namespace engine {

class AICarController : public VehicleController {
public:
    std::vector<ObjectRef> Route;
    bool Loop = false;
    float CornerSpeed = 8.0f;     // m/s through a turn of 45 degrees or more
    float WaypointRadius = 4.0f;  // a waypoint counts as passed this close
    float Braking = 4.0f;         // m/s² it plans to slow down with before the last waypoint
    std::string FinishedLog;      // written to the log when the route ends

    AICarController() { MaxSpeed = 14.0f; }

    void onFixedUpdate() override;
    void onDisable() override;

    int currentWaypoint() const { return m_index; }
    bool finished() const { return m_finished; }
    // Starts the route again from its first waypoint.
    void restart();

private:
    int m_index = 0;
    bool m_finished = false;
};

}  // namespace engine
