/*
 * Ties a collider's enabled life to its registration with PhysicsSystem, and works out which body
 * it follows and where its centre lies.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

void Collider::onEnable() {
    if (auto* physics = world().system<PhysicsSystem>()) physics->add(*this);
}

void Collider::onDisable() {
    if (auto* physics = world().system<PhysicsSystem>()) physics->remove(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // While registered, the entry decides, even when it holds no body; the parent walk serves
    // unregistered colliders, nearest active Rigidbody first.
    if (m_entry) return m_entry->body ? m_entry->body->rb : nullptr;
    if (isMover()) return nullptr;
    for (const Transform* t = &object().transform(); t; t = t->parent())
        for (auto* rb : t->object().getComponents<Rigidbody>())
            if (rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

glm::vec3 Collider::worldCentre() const { return object().transform().transformPoint(Centre); }

bool Collider::describeShape(const glm::vec3&, ShapeDesc& out) const {
    out = ShapeDesc{};
    return false;
}

}  // namespace engine
