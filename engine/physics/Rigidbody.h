#pragma once
// A body moved by the physics world: the colliders on its object and below
// it (down to the next Rigidbody) are its shape. Dynamic bodies are
// simulated and written back to the transform after each fixed step;
// kinematic bodies follow their transform and push dynamic ones. A disabled
// Rigidbody is as if it were absent: its colliders become static.

#include <vector>

#include <glm/glm.hpp>
#include <glm/ext/quaternion_float.hpp>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace engine {

struct BodyEntry;

enum class ForceMode {
    Force,           // newtons, over the next fixed step
    Acceleration,    // metres per second squared, ignoring mass
    Impulse,         // newton seconds, at once
    VelocityChange,  // metres per second, at once, ignoring mass
};

// Axes of motion held still; combined as bits.
enum class RigidbodyConstraints : unsigned {
    None = 0,
    FreezePositionX = 1u << 0,
    FreezePositionY = 1u << 1,
    FreezePositionZ = 1u << 2,
    FreezeRotationX = 1u << 3,
    FreezeRotationY = 1u << 4,
    FreezeRotationZ = 1u << 5,
    FreezePosition = 0x7u,
    FreezeRotation = 0x38u,
    FreezeAll = 0x3fu,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasConstraint(RigidbodyConstraints set, RigidbodyConstraints axis) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(axis)) == static_cast<unsigned>(axis);
}

template <>
struct EnumNames<RigidbodyConstraints> {
    static const std::vector<std::pair<std::string, RigidbodyConstraints>>& values();
};

class Rigidbody : public Component {
public:
    float Mass = 1.0f;          // kilograms; zero or less is raised to a tiny mass with a warning
    float Drag = 0.0f;          // velocity loss per second: v *= 1 / (1 + Drag × dt) each fixed step
    float AngularDrag = 0.05f;  // the same for the spin
    bool UseGravity = true;
    bool IsKinematic = false;
    // In a scene: a list of names, e.g. ["FreezePositionY", "FreezeRotation"].
    std::vector<RigidbodyConstraints> Constraints;

    ~Rigidbody() override;
    void onEnable() override;
    void onDisable() override;

    // All constraints as one set of bits; setConstraints replaces the list.
    RigidbodyConstraints constraints() const;
    void setConstraints(RigidbodyConstraints constraints);

    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& velocity);
    glm::vec3 angularVelocity() const;  // radians per second
    void setAngularVelocity(const glm::vec3& velocity);

    // Forces and torques act during the next fixed step and are then cleared;
    // impulses and velocity changes are applied at the next fixed step too.
    void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void addTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // Kinematic bodies: where the body goes at the next fixed step.
    void movePosition(const glm::vec3& position);
    void moveRotation(const glm::quat& rotation);

    // The speed along the body's forward axis (+Z of its object), m/s.
    float forwardSpeed() const;
    bool isSimulated() const { return m_entry != nullptr; }

    // Pending forces, taken by the physics world at each fixed step.
    struct Pending {
        glm::vec3 force{0.0f}, torque{0.0f}, impulse{0.0f}, angularImpulse{0.0f};
        glm::vec3 velocityChange{0.0f}, angularVelocityChange{0.0f};
        bool any = false;
    };
    Pending& pending() { return m_pending; }
    BodyEntry* physicsEntry() const { return m_entry; }

private:
    friend class PhysicsSystem;
    BodyEntry* m_entry = nullptr;
    Pending m_pending;
    // Kept while the body is outside the physics world (before its first step, or disabled).
    glm::vec3 m_velocity{0.0f};
    glm::vec3 m_angularVelocity{0.0f};
};

}  // namespace engine
