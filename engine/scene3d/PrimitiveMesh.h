#pragma once
// The built-in meshes. Sizes follow what level builders expect from a
// typical game engine: a unit box, a sphere of diameter 1, a capsule and a
// cylinder 2 tall and 1 across (both along Y), a 10 × 10 ground plane facing
// +Y and a unit quad facing -Z (towards a camera that looks along +Z).
// Triangles wind so that (b - a) × (c - a) points out of the surface.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Reflection.h"

namespace engine {

enum class PrimitiveMesh { Box, Sphere, Capsule, Cylinder, Plane, Quad };

template <>
struct EnumNames<PrimitiveMesh> {
    static const std::vector<std::pair<std::string, PrimitiveMesh>>& values();
};

struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;  // three per triangle
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};
    std::size_t triangleCount() const { return indices.size() / 3; }
};

// How finely the round shapes (sphere, capsule, cylinder) are cut. The
// renderer draws far objects coarser: a sphere a few pixels across does not
// need the triangles of one that fills the screen. Boxes, planes and quads
// are the same at every detail.
enum class MeshDetail { High, Medium, Low };
constexpr int kMeshDetailCount = 3;

// Built once per shape and detail and shared (safe to call from any thread).
const MeshData& primitiveMesh(PrimitiveMesh shape, MeshDetail detail = MeshDetail::High);

}  // namespace engine
