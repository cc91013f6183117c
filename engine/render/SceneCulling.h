#pragma once
// What the scene renderer decides before it draws: the planes of a frustum,
// whether a bounding sphere (or a sphere swept along the light) can be seen,
// and which cut of a round shape is fine enough for its size on screen.

#include <array>

#include <glm/glm.hpp>

#include "engine/scene3d/PrimitiveMesh.h"

namespace engine::render {

// The six planes of a view-projection's frustum (Gribb and Hartmann), each as normal and distance.
std::array<glm::vec4, 6> frustumPlanes(const glm::mat4& m);
bool isRound(PrimitiveMesh shape);
// The radius, in metres, of the circles a round shape is cut into.
float roundRadius(PrimitiveMesh shape, const glm::mat4& model);
// The coarsest cut of a round shape whose facets stay within about a pixel and a half of its outline.
MeshDetail detailFor(PrimitiveMesh shape, float radiusOnScreen);
// A round shape casts its shadow with one cut less than it is drawn with.
MeshDetail shadowDetail(PrimitiveMesh shape, MeshDetail drawn);
bool sphereInside(const std::array<glm::vec4, 6>& planes, const glm::vec3& centre, float radius);
// Whether a sphere moved from `from` to `to` may touch the frustum.
bool sweptSphereInside(const std::array<glm::vec4, 6>& planes, const glm::vec3& from, const glm::vec3& to,
                       float radius);

}  // namespace engine::render
