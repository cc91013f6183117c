/*
 * Drives a car from waypoint to waypoint by turning its offset from the current one into pedal and
 * steering values at each fixed step. The index and the finished flag carry over between steps:
 * reaching a waypoint moves the index on, and reaching the last one without Loop sets the flag.
 * From then on the step only holds the car still, until restart clears both.
 */
#include "engine/kits/AICarController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace engine {

void AICarController::restart() {
    m_index = 0;
    m_finished = false;
}

void AICarController::onDisable() { letGo(); }

void AICarController::onFixedUpdate() {
    if (m_finished || Route.empty()) {
        // Parked at the end: held by the brakes.
        drive(0.0f, m_finished ? 1.0f : 0.0f, 0.0f, m_finished, false);
        return;
    }
    // Route is public and may have shrunk since the last step, so the index is brought back into
    // range before use.
    m_index = std::clamp(m_index, 0, int(Route.size()) - 1);
    const glm::vec3 position = transform().position();
    glm::vec3 target = Route[std::size_t(m_index)]->transform().position();  // an unset waypoint is a scene error
    glm::vec3 local = transform().inverseTransformDirection(target - position);
    float distance = glm::length(glm::vec2(local.x, local.z));
    const bool last = m_index + 1 >= int(Route.size()) && !Loop;

    if (distance < WaypointRadius) {
        if (last) {
            m_finished = true;
            if (!FinishedLog.empty()) Log::info(FinishedLog);
            drive(0.0f, 1.0f, 0.0f, true, false);
            return;
        }
        m_index = (m_index + 1) % int(Route.size());
        target = Route[std::size_t(m_index)]->transform().position();
        local = transform().inverseTransformDirection(target - position);
        // Measured again so that this same step already steers at the new waypoint.
        distance = glm::length(glm::vec2(local.x, local.z));
    }

    const float angle = std::atan2(local.x, local.z);  // radians, positive to the right
    const float steer = std::clamp(angle / glm::radians(std::max(1.0f, MaxSteerAngle)), -1.0f, 1.0f);
    const float turn = std::clamp(std::abs(angle) / glm::radians(45.0f), 0.0f, 1.0f);
    // With MaxSpeed 14 and CornerSpeed 8, a waypoint 22.5 degrees off gives turn 0.5 and so 11
    // m/s.
    float wanted = MaxSpeed + (std::min(CornerSpeed, MaxSpeed) - MaxSpeed) * turn;
    // Slows in time to stop at the end of the route.
    if (last) wanted = std::min(wanted, std::sqrt(2.0f * std::max(0.5f, Braking) * std::max(0.0f, distance - WaypointRadius * 0.5f)) + 0.5f);
    // Being 2 m/s too slow gives full throttle and 2.5 m/s too fast full brake; the clamps keep
    // the two from acting together.
    const float error = wanted - speed();
    drive(std::clamp(error * 0.5f, 0.0f, 1.0f), std::clamp(-error * 0.4f, 0.0f, 1.0f), steer, false, false);
}

}  // namespace engine

using engine::AICarController;

VELMORRA_REGISTER(AICarController) {
    engine::registerVehicleFields(type);
    type.field("Route", &AICarController::Route);
    type.field("Loop", &AICarController::Loop);
    type.field("CornerSpeed", &AICarController::CornerSpeed);
    type.field("WaypointRadius", &AICarController::WaypointRadius);
    type.field("Braking", &AICarController::Braking);
    type.field("FinishedLog", &AICarController::FinishedLog);
}
