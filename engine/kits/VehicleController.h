#pragma once
// What the player's car and the AI cars share: arcade handling on top of a
// VehicleBody and a Rigidbody on the same object. drive() takes pedal and
// wheel positions (throttle and brake 0..1, steering -1..1) and turns them
// into engine force, brakes and a smoothed, speed-sensitive steering angle:
// easy to hold on a phone, hard to spin. Braking while (nearly) stopped
// reverses; a car left on its roof rights itself after two seconds.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace engine {

enum class VehicleControl { Gas, Brake, Left, Right, Handbrake };

template <>
struct EnumNames<VehicleControl> {
    static const std::vector<std::pair<std::string, VehicleControl>>& values() {
        static const std::vector<std::pair<std::string, VehicleControl>> v = {{"Gas", VehicleControl::Gas},
                                                                              {"Brake", VehicleControl::Brake},
                                                                              {"Left", VehicleControl::Left},
                                                                              {"Right", VehicleControl::Right},
                                                                              {"Handbrake", VehicleControl::Handbrake}};
        return v;
    }
};

class VehicleController : public Component {
public:
    float MaxSpeed = 22.0f;       // metres per second (about 80 km/h)
    float ReverseSpeed = 6.0f;
    float EngineForce = 7000.0f;  // newtons at full throttle
    float BrakeForce = 9000.0f;   // newtons at full brake, over all wheels
    float CoastBrake = 1500.0f;   // newtons slowing a car with no pedal pressed
    float MaxSteerAngle = 32.0f;  // degrees at a standstill
    float HighSpeedSteer = 0.45f; // share of the steering left at top speed
    float SteerSpeed = 180.0f;    // degrees per second the wheels turn
    float Downforce = 2.0f;       // newtons per (m/s) squared
    bool AutoFlip = true;

    // Along the car's forward axis, metres per second (negative backwards).
    float speed() const;
    float speedKmh() const { return speed() * 3.6f; }
    float steerAngle() const { return m_steerAngle; }

protected:
    // At the fixed step. With `mayReverse`, braking at a standstill backs the car up.
    void drive(float throttle, float brake, float steer, bool handbrake, bool mayReverse = true);
    // Engine off, brakes off, wheels straight: the car rolls.
    void letGo();

private:
    float m_steerAngle = 0.0f;
    float m_upsideDown = 0.0f;
    bool m_warnedParts = false;
};

template <class T>
void registerVehicleFields(TypeBuilder<T>& type) {
    type.field("MaxSpeed", &T::MaxSpeed);
    type.field("ReverseSpeed", &T::ReverseSpeed);
    type.field("EngineForce", &T::EngineForce);
    type.field("BrakeForce", &T::BrakeForce);
    type.field("CoastBrake", &T::CoastBrake);
    type.field("MaxSteerAngle", &T::MaxSteerAngle);
    type.field("HighSpeedSteer", &T::HighSpeedSteer);
    type.field("SteerSpeed", &T::SteerSpeed);
    type.field("Downforce", &T::Downforce);
    type.field("AutoFlip", &T::AutoFlip);
}

}  // namespace engine
