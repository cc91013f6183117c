#pragma once
// Steers the footprint trail's walker: sends its navigation agent to
// Destination and keeps the straight-line distance to it up to date. The
// trail ends on StoppingDistance, which the agent itself never sees.

#include "engine/core/Component.h"
#include "engine/nav/NavMeshAgent.h"

namespace game {

class NavMeshMove : public engine::Component {
public:
    engine::Ref<engine::NavMeshAgent> agent;
    engine::ObjectRef Destination;
    float distance = 0.0f;
    float StoppingDistance = 1.0f;
    float speed = 3.5f;

    void onStart() override;
    void onUpdate() override;

private:
    void measure();
};

}  // namespace game
