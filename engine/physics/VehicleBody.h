#pragma once
// Four wheels under a Rigidbody: a raycast vehicle. Each wheel is a spring
// and a ray down from its mount; the ground pushes the body up through the
// springs and grips it through the tyres. Controllers (engine/kits: the
// player's car, AI cars) set the engine force, the brakes and the steering;
// this component only turns them into forces at the fixed step.
//
// The wheels sit at the corners of `WheelBase` × `Track`, `WheelHeight`
// above the object's origin, the front pair at +Z. Rays ignore triggers, the
// car itself and character movers.

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

struct VehicleEntry;

enum class DriveWheels { Front, Rear, All };

template <>
struct EnumNames<DriveWheels> {
    static const std::vector<std::pair<std::string, DriveWheels>>& values() {
        static const std::vector<std::pair<std::string, DriveWheels>> v = {
            {"Front", DriveWheels::Front}, {"Rear", DriveWheels::Rear}, {"All", DriveWheels::All}};
        return v;
    }
};

class VehicleBody : public Component {
public:
    float WheelBase = 2.6f;    // front to rear axle, metres
    float Track = 1.6f;        // left to right wheel, metres
    float WheelRadius = 0.35f;
    float WheelHeight = 0.45f;  // the mounts, above the object's origin
    float SuspensionRestLength = 0.3f;
    float SuspensionStiffness = 30.0f;  // per unit of mass
    float SuspensionDamping = 5.5f;     // while the spring extends
    float SuspensionCompression = 3.3f; // while it compresses
    float TyreGrip = 2.0f;              // friction of the tyres
    float RollInfluence = 0.1f;         // below 1 the body rolls less in corners
    DriveWheels Drive = DriveWheels::Rear;

    void onEnable() override;
    void onDisable() override;

    // Newtons, shared by the driven wheels; negative drives backwards.
    void setEngineForce(float newtons) { m_engineForce = newtons; }
    // Newtons of braking at each wheel; `rearExtra` adds to the rear wheels (the hand brake).
    void setBrake(float newtons, float rearExtra = 0.0f) {
        m_brake = newtons;
        m_rearBrake = rearExtra;
    }
    // Radians of the front wheels; positive turns towards +X (right).
    void setSteering(float radians) { m_steering = radians; }
    float engineForce() const { return m_engineForce; }
    float brake() const { return m_brake; }
    float steering() const { return m_steering; }

    static constexpr int kWheels = 4;  // front left, front right, rear left, rear right
    // Where each wheel's mount is, in the object's space.
    glm::vec3 wheelMount(int wheel) const;
    bool wheelOnGround(int wheel) const;
    int wheelsOnGround() const;

    VehicleEntry* physicsEntry() const { return m_entry; }

private:
    friend class PhysicsSystem;
    friend class BulletWorld;
    VehicleEntry* m_entry = nullptr;
    float m_engineForce = 0.0f;
    float m_brake = 0.0f;
    float m_rearBrake = 0.0f;
    float m_steering = 0.0f;
};

}  // namespace engine
