#pragma once
// A capsule collider along one local axis. `Height` is end to end; a height
// below twice the radius makes it a sphere.

#include "engine/physics/Collider.h"

namespace engine {

enum class CapsuleAxis { X, Y, Z };

template <>
struct EnumNames<CapsuleAxis> {
    static const std::vector<std::pair<std::string, CapsuleAxis>>& values() {
        static const std::vector<std::pair<std::string, CapsuleAxis>> v = {
            {"X", CapsuleAxis::X}, {"Y", CapsuleAxis::Y}, {"Z", CapsuleAxis::Z}};
        return v;
    }
};

class CapsuleCollider : public Collider {
public:
    float Radius = 0.5f;
    float Height = 2.0f;
    CapsuleAxis Direction = CapsuleAxis::Y;

    bool describeShape(const glm::vec3& lossyScale, ShapeDesc& out) const override;
    const char* shapeName() const override { return "capsule"; }
};

}  // namespace engine
