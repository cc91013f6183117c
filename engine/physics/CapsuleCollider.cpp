/*
 * Turns the capsule's fields and the object's world scale into a shape description, and registers
 * those fields by name.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/core/Registration.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool CapsuleCollider::describeShape(const glm::vec3& lossyScale, ShapeDesc& out) const {
    out = ShapeDesc{};
    const glm::vec3 s = glm::abs(lossyScale);
    const int axis = static_cast<int>(Direction);
    // A capsule stays round, so the larger of the two cross-axis scales sets the radius. With axis
    // Y, radius 0.5, height 2 and scale (2, 1, 3), r is 1.5 and the height rises from 2 to 3,
    // giving a sphere.
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    const float r = Radius * across;
    const float h = Height * s[axis];
    if (!(Radius > 0.0f) || !(Height > 0.0f) || !(r > 0.0f) || !(h > 0.0f) || !std::isfinite(r) || !std::isfinite(h))
        return false;
    out.kind = ShapeDesc::Kind::Capsule;
    out.radius = r;
    out.height = std::max(h, 2.0f * r);
    out.axis = axis;
    return true;
}

}  // namespace engine

using engine::CapsuleCollider;

VELMORRA_REGISTER(CapsuleCollider) {
    engine::registerColliderFields(type);
    type.field("Radius", &CapsuleCollider::Radius);
    type.field("Height", &CapsuleCollider::Height);
    type.field("Direction", &CapsuleCollider::Direction);
}
