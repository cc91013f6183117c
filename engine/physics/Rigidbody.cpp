/*
 * Holds the component side of a simulated body: it joins and leaves the physics system as it is
 * enabled and disabled, and passes on what gameplay code asks of the body. Velocities take two
 * routes: they are kept in the component, and also written at once to the Bullet body when one
 * exists and is not kinematic. Forces and torques only add up in `m_pending` until the physics
 * world takes them at a fixed step. Non-finite vectors and rotations are refused at the door with
 * a warning.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

// The table is built on the first call, so it is ready even during static initialisation, and the
// returned reference stays valid afterwards.
const std::vector<std::pair<std::string, RigidbodyConstraints>>& EnumNames<RigidbodyConstraints>::values() {
    static const std::vector<std::pair<std::string, RigidbodyConstraints>> v = {
        {"None", RigidbodyConstraints::None},
        {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
        {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
        {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
        {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
        {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
        {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
        {"FreezePosition", RigidbodyConstraints::FreezePosition},
        {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
        {"FreezeAll", RigidbodyConstraints::FreezeAll},
    };
    return v;
}

namespace {
// One NaN added to a pending sum would spoil each later addition to it, so callers test here
// before they change any state.
bool usable(const glm::vec3& v, const Rigidbody& rb, const char* what) {
    if (finite(v)) return true;
    Log::warning(std::string("Rigidbody on \"") + rb.object().path() + "\": a non-finite " + what + " is ignored");
    return false;
}
}  // namespace

Rigidbody::~Rigidbody() = default;

void Rigidbody::onEnable() {
    // A world without a physics system is accepted: the component then has no body and works from
    // its stored velocities.
    if (auto* physics = world().system<PhysicsSystem>()) physics->add(*this);
}

void Rigidbody::onDisable() {
    if (auto* physics = world().system<PhysicsSystem>()) physics->remove(*this);
}

RigidbodyConstraints Rigidbody::constraints() const {
    unsigned bits = 0;
    // The list may mix single axes and groups, and overlaps do no harm: FreezePositionY (0x2) with
    // FreezeRotation (0x38) gives 0x3a.
    for (auto c : Constraints) bits |= static_cast<unsigned>(c);
    return static_cast<RigidbodyConstraints>(bits);
}

void Rigidbody::setConstraints(RigidbodyConstraints constraints) {
    Constraints.clear();
    // The whole mask goes in as one element, which constraints() reads back as the same bits; None
    // leaves the list empty.
    if (constraints != RigidbodyConstraints::None) Constraints.push_back(constraints);
}

glm::vec3 Rigidbody::velocity() const {
    return m_entry ? toGlm(m_entry->body->getLinearVelocity()) : m_velocity;
}

void Rigidbody::setVelocity(const glm::vec3& v) {
    if (!usable(v, *this, "velocity")) return;
    m_velocity = v;
    // A kinematic body keeps its own velocity here; only the stored copy changes, so velocity()
    // goes on reporting the body's figure.
    if (m_entry && !IsKinematic) {
        btRigidBody& body = *m_entry->body;
        // The factor works per axis: with (1, 0, 1), a request of (3, 4, 5) becomes (3, 0, 5), so
        // a locked axis gains no speed.
        body.setLinearVelocity(toBt(v) * body.getLinearFactor());
        // Bullet does not move a sleeping body, so without this the new velocity would have no
        // effect until something else woke it.
        body.activate(true);
    }
}

glm::vec3 Rigidbody::angularVelocity() const {
    return m_entry ? toGlm(m_entry->body->getAngularVelocity()) : m_angularVelocity;
}

void Rigidbody::setAngularVelocity(const glm::vec3& v) {
    if (!usable(v, *this, "angular velocity")) return;
    m_angularVelocity = v;
    if (m_entry && !IsKinematic) {
        btRigidBody& body = *m_entry->body;
        body.setAngularVelocity(toBt(v) * body.getAngularFactor());
        body.activate(true);
    }
}

void Rigidbody::addForce(const glm::vec3& force, ForceMode mode) {
    if (!usable(force, *this, "force")) return;
    switch (mode) {
        case ForceMode::Force: m_pending.force += force; break;
        case ForceMode::Acceleration: m_pending.force += force * (Mass > 0.0f ? Mass : 1e-4f); break;
        case ForceMode::Impulse: m_pending.impulse += force; break;
        case ForceMode::VelocityChange: m_pending.velocityChange += force; break;
    }
    m_pending.any = true;
}

void Rigidbody::addTorque(const glm::vec3& torque, ForceMode mode) {
    if (!usable(torque, *this, "torque")) return;
    switch (mode) {
        case ForceMode::Force: m_pending.torque += torque; break;
        case ForceMode::Acceleration:
        case ForceMode::VelocityChange:
            // Both ignore the inertia: they change the spin directly (acceleration over one fixed step).
            m_pending.angularVelocityChange += mode == ForceMode::Acceleration ? torque * Time::kFixedDeltaTime : torque;
            break;
        case ForceMode::Impulse: m_pending.angularImpulse += torque; break;
    }
    m_pending.any = true;
}

void Rigidbody::movePosition(const glm::vec3& position) {
    if (!usable(position, *this, "position")) return;
    // This writes the transform, not the Bullet body, so the object itself has moved as soon as
    // the call returns.
    transform().setPosition(position);
}

void Rigidbody::moveRotation(const glm::quat& rotation) {
    if (!finite(rotation)) {
        Log::warning("Rigidbody on \"" + object().path() + "\": a non-finite rotation is ignored");
        return;
    }
    transform().setRotation(rotation);
}

// Signed: negative when moving backwards, and sideways motion adds nothing. Velocity (3, 0, 4)
// with forward (0, 0, 1) gives 4.
float Rigidbody::forwardSpeed() const { return glm::dot(velocity(), transform().forward()); }

}  // namespace engine

using engine::Rigidbody;

VELMORRA_REGISTER(Rigidbody) {
    type.field("Mass", &Rigidbody::Mass);
    type.field("Drag", &Rigidbody::Drag);
    type.field("AngularDrag", &Rigidbody::AngularDrag);
    type.field("UseGravity", &Rigidbody::UseGravity);
    type.field("IsKinematic", &Rigidbody::IsKinematic);
    type.field("Constraints", &Rigidbody::Constraints);
}
