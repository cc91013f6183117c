#pragma once
// The base of every 3D collider: a centre in the object's local space and a
// trigger flag. A collider takes part in physics while it is enabled on an
// active object; it belongs to the nearest Rigidbody on its object or above
// it, and is static when there is none. The shapes themselves are
// BoxCollider, SphereCollider, CapsuleCollider and CharacterMover.

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace engine {

class Rigidbody;
struct ColliderEntry;

// A collider's shape in world units (scale applied), centred on its centre.
struct ShapeDesc {
    enum class Kind { None, Box, Sphere, Capsule };
    Kind kind = Kind::None;
    glm::vec3 halfExtents{0.0f};  // box
    float radius = 0.0f;          // sphere and capsule
    float height = 0.0f;          // capsule, end to end (at least 2 × radius)
    int axis = 1;                 // capsule axis: 0 = X, 1 = Y, 2 = Z
    bool operator==(const ShapeDesc&) const = default;
};

class Collider : public Component {
public:
    glm::vec3 Centre{0.0f};
    bool IsTrigger = false;

    void onEnable() override;
    void onDisable() override;

    // The Rigidbody this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // The centre in world space.
    glm::vec3 worldCentre() const;
    // The shape at `lossyScale`; false (and a shape of kind None) when its
    // sizes are zero, negative or not finite, which leaves the collider inert.
    virtual bool describeShape(const glm::vec3& lossyScale, ShapeDesc& out) const;
    // A short name of the shape for messages ("box", "sphere", ...).
    virtual const char* shapeName() const { return "collider"; }
    virtual bool isMover() const { return false; }

    // Set by the physics world while the collider is registered.
    ColliderEntry* physicsEntry() const { return m_entry; }

private:
    friend class PhysicsSystem;
    ColliderEntry* m_entry = nullptr;
};

// Registers the fields every collider shares (used by each shape's registration block).
template <class T>
void registerColliderFields(TypeBuilder<T>& type) {
    type.field("Centre", &T::Centre);
    type.field("IsTrigger", &T::IsTrigger);
}

}  // namespace engine
