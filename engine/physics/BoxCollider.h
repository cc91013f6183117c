#pragma once
// A box collider: `Size` is the full size along the object's local axes.

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    glm::vec3 Size{1.0f};

    bool describeShape(const glm::vec3& lossyScale, ShapeDesc& out) const override;
    const char* shapeName() const override { return "box"; }
};

}  // namespace engine
