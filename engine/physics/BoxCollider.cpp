/*
 * Turns Size and the object's scale into box half extents and registers the fields; Size 2 at
 * scale -3 gives 3.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Registration.h"

#include <cmath>

namespace engine {

bool BoxCollider::describeShape(const glm::vec3& lossyScale, ShapeDesc& out) const {
    out = ShapeDesc{};
    const glm::vec3 half = Size * glm::abs(lossyScale) * 0.5f;
    // The comparisons are negated so that NaN fails them too.
    for (int i = 0; i < 3; ++i)
        if (!(Size[i] > 0.0f) || !(half[i] > 0.0f) || !std::isfinite(half[i])) return false;
    out.kind = ShapeDesc::Kind::Box;
    out.halfExtents = half;
    return true;
}

}  // namespace engine

using engine::BoxCollider;

VELMORRA_REGISTER(BoxCollider) {
    engine::registerColliderFields(type);
    type.field("Size", &BoxCollider::Size);
}
