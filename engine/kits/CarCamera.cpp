/*
 * Trails a car by easing a stored yaw towards the car's heading and the camera's position towards
 * a place behind that yaw. Each late update first picks the car, then either cuts with snap or
 * eases. A cut sets the yaw, the last car and the placed flag together, so easing starts from a
 * matching state.
 */
#include "engine/kits/CarCamera.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace engine {

namespace {
float headingOf(const Transform& t) {
    const glm::vec3 f = t.forward();
    return std::atan2(f.x, f.z);
}
}  // namespace

// A Target that reads as null falls through to the tag search; one that is set but inactive gives
// null, and the camera then stays where it is.
Object* CarCamera::followed() const {
    if (Object* t = Target.get(); t && t->activeInHierarchy()) return t;
    if (Target.everSet() && Target.get()) return nullptr;  // set but inactive: wait for it
    return world().findWithTag("PlayerCar");
}

void CarCamera::onEnable() { m_placed = false; }

void CarCamera::snap() {
    Object* car = followed();
    if (!car) return;
    m_yaw = headingOf(car->transform());
    const glm::vec3 back(-std::sin(m_yaw), 0.0f, -std::cos(m_yaw));
    const glm::vec3 at = car->transform().position();
    transform().setPosition(at + back * Distance + glm::vec3(0, Height, 0));
    transform().lookAt(at + glm::vec3(0, LookHeight, 0));
    m_last = car->ref();
    m_placed = true;
}

void CarCamera::onLateUpdate() {
    Object* car = followed();
    if (!car) return;
    const glm::vec3 at = car->transform().position();
    // Measured from the camera to the car: with Distance 6.5 and Height 2.6 the limit is 36.4.
    const bool jumped = glm::length(at - transform().position()) > (Distance + Height) * 4.0f;
    if (!m_placed || !(m_last == car->ref()) || jumped) {
        snap();
        return;
    }
    const float dt = world().time().deltaTime();
    if (dt <= 0.0f) return;
    // Swing round towards the car's heading along the shorter way.
    float delta = std::remainder(headingOf(car->transform()) - m_yaw, glm::two_pi<float>());
    // A yaw of 170 degrees and a heading of -170 give a delta of 20, not -340. The exponential
    // makes the swing independent of frame rate: at TurnRate 3 about 95% of a fixed gap closes in
    // one second.
    m_yaw += delta * (1.0f - std::exp(-std::max(0.0f, TurnRate) * dt));
    const glm::vec3 back(-std::sin(m_yaw), 0.0f, -std::cos(m_yaw));
    const glm::vec3 wanted = at + back * Distance + glm::vec3(0, Height, 0);
    const float follow = 1.0f - std::exp(-std::max(0.0f, FollowRate) * dt);
    transform().setPosition(glm::mix(transform().position(), wanted, follow));
    transform().lookAt(at + glm::vec3(0, LookHeight, 0));
}

}  // namespace engine

using engine::CarCamera;

VELMORRA_REGISTER(CarCamera) {
    type.field("Target", &CarCamera::Target);
    type.field("Distance", &CarCamera::Distance);
    type.field("Height", &CarCamera::Height);
    type.field("LookHeight", &CarCamera::LookHeight);
    type.field("FollowRate", &CarCamera::FollowRate);
    type.field("TurnRate", &CarCamera::TurnRate);
}
