/*
 * Turns pedal and wheel positions into forces on the car's VehicleBody at each drive() call.
 * Inputs are clamped first, then engine and brake forces follow from the forward speed, and the
 * steering angle moves towards its target over several calls. That angle and the time spent tipped
 * over carry on from call to call, so drive() has to run every step while the car is driven.
 */
#include "engine/kits/VehicleController.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleBody.h"

namespace engine {

namespace {
// NaN and infinity give 0, which means a released pedal or straight wheels, rather than one of the
// limits.
float clampFinite(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }
}  // namespace

float VehicleController::speed() const {
    const auto* rb = getComponent<Rigidbody>();
    return rb ? rb->forwardSpeed() : 0.0f;
}

void VehicleController::letGo() {
    if (auto* body = getComponent<VehicleBody>()) {
        body->setEngineForce(0.0f);
        body->setBrake(0.0f);
        body->setSteering(0.0f);
    }
    m_steerAngle = 0.0f;
}

void VehicleController::drive(float throttle, float brake, float steer, bool handbrake, bool mayReverse) {
    auto* body = getComponent<VehicleBody>();
    auto* rb = getComponent<Rigidbody>();
    if (!body || !rb) {
        // Warns once, not at every step; the flag clears when both parts are there again.
        if (!m_warnedParts)
            Log::warning(typeName() + " on \"" + object().path() + "\" needs a VehicleBody and a Rigidbody on its object");
        m_warnedParts = true;
        return;
    }
    m_warnedParts = false;
    const float dt = world().time().deltaTime();
    throttle = clampFinite(throttle, 0.0f, 1.0f);
    brake = clampFinite(brake, 0.0f, 1.0f);
    steer = clampFinite(steer, -1.0f, 1.0f);
    const float v = rb->forwardSpeed();

    float engine = 0.0f;
    float braking = 0.0f;
    if (throttle > 0.0f && v < MaxSpeed) {
        // The pull fades over the last fifth below top speed instead of cutting out.
        const float fade = std::clamp((MaxSpeed - v) / std::max(0.1f, MaxSpeed * 0.2f), 0.0f, 1.0f);
        // With MaxSpeed 22 the fade starts at 17.6 m/s, and at 19.8 m/s half the pull is left.
        engine += EngineForce * throttle * fade;
    }
    if (brake > 0.0f) {
        // Above 1 m/s the pedal brakes; below that it pushes backwards until ReverseSpeed is
        // reached. Without mayReverse it brakes at any speed.
        if (v > 1.0f || !mayReverse) braking += BrakeForce * brake;
        else if (v > -ReverseSpeed) engine -= EngineForce * 0.6f * brake;
    }
    if (throttle <= 0.0f && brake <= 0.0f) braking += CoastBrake;

    const float share = std::clamp(std::abs(v) / std::max(0.1f, MaxSpeed), 0.0f, 1.0f);
    // The defaults allow 32 degrees at a standstill, 23.2 at half of top speed and 14.4 at top
    // speed.
    const float limit = MaxSteerAngle * (1.0f + (HighSpeedSteer - 1.0f) * share);
    const float wanted = steer * limit;
    const float step = std::max(0.0f, SteerSpeed) * dt;
    m_steerAngle += std::clamp(wanted - m_steerAngle, -step, step);

    body->setEngineForce(engine);
    // BrakeForce is meant for the whole car, so each wheel gets its share.
    body->setBrake(braking / float(VehicleBody::kWheels), handbrake ? BrakeForce * 0.5f : 0.0f);
    body->setSteering(glm::radians(m_steerAngle));
    if (Downforce > 0.0f && body->wheelsOnGround() > 0) rb->addForce(-transform().up() * Downforce * v * v);

    // On its roof or side and not going anywhere: back on its wheels.
    if (AutoFlip && transform().up().y < 0.3f && std::abs(v) < 1.0f) m_upsideDown += dt;
    else m_upsideDown = 0.0f;
    // Keeps only the heading, lifts the car by one unit and clears its motion, so that it does not
    // go on tumbling.
    if (m_upsideDown > 2.0f) {
        m_upsideDown = 0.0f;
        const glm::vec3 f = transform().forward();
        const float yaw = std::atan2(f.x, f.z);
        transform().setRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
        transform().setPosition(transform().position() + glm::vec3(0, 1, 0));
        rb->setVelocity(glm::vec3(0.0f));
        rb->setAngularVelocity(glm::vec3(0.0f));
    }
}

}  // namespace engine
