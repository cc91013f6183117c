#pragma once
// A sphere collider; the radius grows with the largest axis of the object's scale.

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    float Radius = 0.5f;

    bool describeShape(const glm::vec3& lossyScale, ShapeDesc& out) const override;
    const char* shapeName() const override { return "sphere"; }
};

}  // namespace engine
