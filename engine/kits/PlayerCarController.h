#pragma once
// The player's car. Each frame it reads the driver's controls: the driving
// canvas's pedal and steering buttons (VehicleControlButton) and the named
// input (the throttle and steering axes, the hand-brake button; on desktop
// the keyboard and a controller arrive through them). Each fixed step it
// drives with them.
//
// `gasInput` is the throttle the car uses. The driver's controls set it only
// when what they ask for changes (the gas pressed or released; pressing the
// brake lets go of the gas), so game code can force it to 0 (the car coasts
// to a stop) or 1 (the car drives on by itself) and the value holds until the
// driver touches the pedals again.

#include <array>
#include <string>

#include "engine/kits/VehicleController.h"

namespace engine {

class PlayerCarController : public VehicleController {
public:
    float gasInput = 0.0f;    // 0..1
    float brakeInput = 0.0f;  // 0..1, from the controls each frame
    float steerInput = 0.0f;  // -1..1, from the controls each frame
    bool handbrakeInput = false;

    bool ReadInput = true;
    std::string ThrottleAxis = "Vertical";  // above 0 accelerates, below 0 brakes and reverses
    std::string SteerAxis = "Horizontal";
    std::string HandbrakeButton = "Handbrake";

    void onUpdate() override;
    void onFixedUpdate() override;
    void onDisable() override;

    // Sets the throttle until the driver's controls change it.
    void forceThrottle(float value);
    // A driving-canvas control held or let go.
    void press(VehicleControl control, bool down);
    bool pressed(VehicleControl control) const { return m_pressed[static_cast<std::size_t>(control)]; }

private:
    std::array<bool, 5> m_pressed{};
    float m_lastThrottleAsked = 0.0f;
    float m_lastBrakeAsked = 0.0f;
};

}  // namespace engine
