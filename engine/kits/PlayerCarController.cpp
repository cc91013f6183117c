/*
 * Turns buttons and input axes into four driving values once per frame in onUpdate, which
 * onFixedUpdate passes to drive(). The fixed step reads no input itself, so steps between two
 * frames reuse the same values.
 */
#include "engine/kits/PlayerCarController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace engine {

// NaN would pass through clamp, so any non-finite value becomes 0. m_lastThrottleAsked is left
// alone, so the next onUpdate sees no change and keeps the forced value.
void PlayerCarController::forceThrottle(float value) { gasInput = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f; }

void PlayerCarController::press(VehicleControl control, bool down) { m_pressed[static_cast<std::size_t>(control)] = down; }

void PlayerCarController::onUpdate() {
    const Input& in = world().input();
    // One axis serves both pedals: -0.4 asks for throttle 0 and brake 0.4.
    const float axis = ReadInput ? std::clamp(in.axis(ThrottleAxis), -1.0f, 1.0f) : 0.0f;
    const float asked = std::max(pressed(VehicleControl::Gas) ? 1.0f : 0.0f, std::max(0.0f, axis));
    // Only a change in what the driver asks for moves the throttle, so a forced value holds.
    if (asked != m_lastThrottleAsked) {
        gasInput = asked;
        m_lastThrottleAsked = asked;
    }
    brakeInput = std::max(pressed(VehicleControl::Brake) ? 1.0f : 0.0f, std::max(0.0f, -axis));
    // Acts only on the frame braking begins. A throttle forced to 1 with no gas asked drops to 0,
    // while gas held along with the brake stays.
    if (brakeInput > 0.0f && m_lastBrakeAsked <= 0.0f) gasInput = std::min(gasInput, asked);
    m_lastBrakeAsked = brakeInput;
    float steer = (pressed(VehicleControl::Right) ? 1.0f : 0.0f) - (pressed(VehicleControl::Left) ? 1.0f : 0.0f);
    // Buttons win over the axis, which is read only when neither or both are held.
    if (ReadInput && steer == 0.0f) steer = std::clamp(in.axis(SteerAxis), -1.0f, 1.0f);
    steerInput = steer;
    handbrakeInput = pressed(VehicleControl::Handbrake) || (ReadInput && in.button(HandbrakeButton));
}

void PlayerCarController::onFixedUpdate() { drive(gasInput, brakeInput, steerInput, handbrakeInput); }

void PlayerCarController::onDisable() {
    // A disabled controller leaves the car rolling; the pedals it held are let go.
    m_pressed.fill(false);
    letGo();
}

}  // namespace engine

using engine::PlayerCarController;

VELMORRA_REGISTER(PlayerCarController) {
    engine::registerVehicleFields(type);
    type.field("gasInput", &PlayerCarController::gasInput);
    type.field("ReadInput", &PlayerCarController::ReadInput);
    type.field("ThrottleAxis", &PlayerCarController::ThrottleAxis);
    type.field("SteerAxis", &PlayerCarController::SteerAxis);
    type.field("HandbrakeButton", &PlayerCarController::HandbrakeButton);
}
