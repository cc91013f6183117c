/*
 * Turns a radius and the object's scale into a sphere description, or reports that no usable
 * sphere results.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/Registration.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool SphereCollider::describeShape(const glm::vec3& lossyScale, ShapeDesc& out) const {
    out = ShapeDesc{};
    const glm::vec3 s = glm::abs(lossyScale);
    const float r = Radius * std::max({s.x, s.y, s.z});
    // The negated comparisons also reject a NaN radius, which `Radius <= 0` would let through.
    if (!(Radius > 0.0f) || !(r > 0.0f) || !std::isfinite(r)) return false;
    out.kind = ShapeDesc::Kind::Sphere;
    out.radius = r;
    return true;
}

}  // namespace engine

using engine::SphereCollider;

VELMORRA_REGISTER(SphereCollider) {
    engine::registerColliderFields(type);
    type.field("Radius", &SphereCollider::Radius);
}
