#include "engine/render/SceneCulling.h"

#include <algorithm>

namespace engine::render {

// The six planes of a view-projection's frustum (Gribb and Hartmann), each as normal and distance.
std::array<glm::vec4, 6> frustumPlanes(const glm::mat4& m) {
    const glm::mat4 t = glm::transpose(m);
    std::array<glm::vec4, 6> p = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (auto& plane : p) plane /= glm::length(glm::vec3(plane));
    return p;
}

bool isRound(PrimitiveMesh shape) {
    return shape == PrimitiveMesh::Sphere || shape == PrimitiveMesh::Capsule || shape == PrimitiveMesh::Cylinder;
}

// The radius, in metres, of the circles a round shape is cut into: its outline
// is faceted at that radius (the unit shapes are 1 across).
float roundRadius(PrimitiveMesh shape, const glm::mat4& model) {
    const float x = glm::length(glm::vec3(model[0])), y = glm::length(glm::vec3(model[1])),
                z = glm::length(glm::vec3(model[2]));
    // A sphere's rings are cut as finely as its segments; a capsule's and a cylinder's
    // circles lie across their Y axis.
    return 0.5f * (shape == PrimitiveMesh::Sphere ? std::max({x, y, z}) : std::max(x, z));
}

// Which cut of a round shape to draw: the coarsest whose facets stay within
// about a pixel and a half of the true outline (a chord of n segments misses a
// circle of radius r by r (1 - cos(pi / n)): 0.076 r for 8, 0.034 r for 12).
MeshDetail detailFor(PrimitiveMesh shape, float radiusOnScreen) {
    if (!isRound(shape)) return MeshDetail::High;  // one cut only
    if (radiusOnScreen < 20.0f) return MeshDetail::Low;
    if (radiusOnScreen < 44.0f) return MeshDetail::Medium;
    return MeshDetail::High;
}

// Shadows are soft-edged and a few centimetres a texel: a round shape casts
// with one cut less than it is drawn with.
MeshDetail shadowDetail(PrimitiveMesh shape, MeshDetail drawn) {
    if (!isRound(shape)) return MeshDetail::High;  // one cut only
    return drawn == MeshDetail::High ? MeshDetail::Medium : MeshDetail::Low;
}

bool sphereInside(const std::array<glm::vec4, 6>& planes, const glm::vec3& centre, float radius) {
    for (const auto& plane : planes)
        if (glm::dot(glm::vec3(plane), centre) + plane.w < -radius) return false;
    return true;
}

// Whether a sphere moved from `from` to `to` may touch the frustum: false only when the
// whole sweep lies beyond one plane (conservative near the frustum's corners).
bool sweptSphereInside(const std::array<glm::vec4, 6>& planes, const glm::vec3& from, const glm::vec3& to,
                       float radius) {
    for (const auto& plane : planes) {
        const glm::vec3 n(plane);
        if (glm::dot(n, from) + plane.w < -radius && glm::dot(n, to) + plane.w < -radius) return false;
    }
    return true;
}

}  // namespace engine::render
