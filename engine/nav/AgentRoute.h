#pragma once
// Sends the NavMeshAgent on its object along a list of waypoints, one after
// the other, and stops at the last (or starts again from the first with
// `Loop`). A waypoint counts as reached within `ArrivalDistance` along the
// path. `FinishedLog`, when set, is written to the log as the route ends.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {

class NavMeshAgent;

class AgentRoute : public Component {
public:
    std::vector<ObjectRef> Waypoints;
    bool Loop = false;
    float ArrivalDistance = 0.5f;
    std::string FinishedLog;

    void onStart() override;
    void onUpdate() override;

    int currentWaypoint() const { return m_index; }
    bool finished() const { return m_finished; }

private:
    void head();
    int m_index = 0;
    bool m_finished = false;
    bool m_sent = false;
    glm::vec3 m_sentTo{0.0f};
};

}  // namespace engine
