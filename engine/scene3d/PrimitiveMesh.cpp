/*
 * Generates the vertices, normals, texture coordinates and indices of six built-in shapes and
 * hands them out as shared constant meshes. Each maker fills a Builder: vertices go in first,
 * because triangle() reads their positions back to settle the winding, and finish() comes last to
 * compute the bounds and move the mesh out. primitiveMesh() keeps the results in function statics,
 * so the references it returns stay valid until the program shuts down.
 */
#include "engine/scene3d/PrimitiveMesh.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace engine {

// A shape added to the enum needs a row here and a case in primitiveMesh(), which otherwise
// answers with the box.
const std::vector<std::pair<std::string, PrimitiveMesh>>& EnumNames<PrimitiveMesh>::values() {
    static const std::vector<std::pair<std::string, PrimitiveMesh>> names = {
        {"Box", PrimitiveMesh::Box},           {"Sphere", PrimitiveMesh::Sphere}, {"Capsule", PrimitiveMesh::Capsule},
        {"Cylinder", PrimitiveMesh::Cylinder}, {"Plane", PrimitiveMesh::Plane},   {"Quad", PrimitiveMesh::Quad}};
    return names;
}

namespace {

// Cuts of a round shape: segments around the Y axis, rings pole to pole
// (always even, so a capsule can split at its equator).
struct Cuts {
    int segments;
    int rings;
};

// A High sphere comes to 13 rows of 25 vertices (325) and 528 triangles, a Low one to 5 rows of 9
// (45) and 48 triangles.
Cuts cutsFor(MeshDetail detail) {
    switch (detail) {
        case MeshDetail::High: return {24, 12};
        case MeshDetail::Medium: return {12, 6};
        case MeshDetail::Low: return {8, 4};
    }
    return {24, 12};
}

struct Builder {
    MeshData mesh;

    // The three arrays grow together here, so one index addresses position, normal and uv alike.
    // The normal may have any length except zero, which cannot be normalised.
    std::uint32_t vertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
        mesh.positions.push_back(p);
        mesh.normals.push_back(glm::normalize(n));
        mesh.uvs.push_back(uv);
        return static_cast<std::uint32_t>(mesh.positions.size() - 1);
    }
    // Adds a triangle, flipping it when its winding disagrees with the outward direction.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, glm::vec3 outward) {
        const glm::vec3 n = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
        if (glm::dot(n, outward) < 0.0f) std::swap(b, c);
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
    // The corners must run around the outline in order, since the quad is split along a-c. Each
    // half checks its own winding.
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, glm::vec3 outward) {
        triangle(a, b, c, outward);
        triangle(a, c, d, outward);
    }
    MeshData finish() {
        if (!mesh.positions.empty()) {
            // Starting from a real vertex instead of the origin keeps the bounds tight for a mesh
            // that does not contain the origin. An empty mesh keeps its zero bounds.
            mesh.boundsMin = mesh.boundsMax = mesh.positions.front();
            for (const auto& p : mesh.positions) {
                mesh.boundsMin = glm::min(mesh.boundsMin, p);
                mesh.boundsMax = glm::max(mesh.boundsMax, p);
            }
        }
        // A member is not moved implicitly on return; without std::move the vectors would be
        // copied. The builder is spent afterwards.
        return std::move(mesh);
    }
};

// Faces share no vertices, because each corner needs a different normal per face: 6 × 4 = 24
// vertices and 12 triangles.
MeshData makeBox() {
    Builder b;
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            const glm::vec3 n = axes[axis] * sign;
            // The next two axes in cyclic order span the face, so for Y they are Z and X. Their
            // cross product points along the positive axis; for the negative face triangle() flips
            // the winding.
            const glm::vec3 u = axes[(axis + 1) % 3];
            const glm::vec3 v = axes[(axis + 2) % 3];
            const glm::vec3 centre = n * 0.5f;
            const auto p0 = b.vertex(centre - u * 0.5f - v * 0.5f, n, {0, 0});
            const auto p1 = b.vertex(centre + u * 0.5f - v * 0.5f, n, {1, 0});
            const auto p2 = b.vertex(centre + u * 0.5f + v * 0.5f, n, {1, 1});
            const auto p3 = b.vertex(centre - u * 0.5f + v * 0.5f, n, {0, 1});
            b.quad(p0, p1, p2, p3, n);
        }
    }
    return b.finish();
}

// A sphere of radius r whose upper and lower halves are pushed apart by `stretch`
// (0 for a sphere, the straight middle of a capsule otherwise).
MeshData makeRoundedShape(float radius, float stretch, Cuts cuts) {
    const int segments = cuts.segments, ringCount = cuts.rings;
    Builder b;
    const float halfStretch = stretch * 0.5f;
    std::vector<std::vector<std::uint32_t>> rings;
    // With a straight middle, the equator ring is doubled so each half keeps its own normals.
    std::vector<std::pair<float, float>> latitudes;  // (polar angle, y offset)
    for (int ring = 0; ring <= ringCount; ++ring) {
        const float theta = glm::pi<float>() * static_cast<float>(ring) / ringCount;
        // Both copies of the equator have the same angle but opposite offsets, so the band between
        // them becomes the straight wall. A High capsule gets 14 rows where a sphere gets 13.
        if (stretch > 0.0f && ring == ringCount / 2) {
            latitudes.emplace_back(theta, halfStretch);
            latitudes.emplace_back(theta, -halfStretch);
        } else {
            latitudes.emplace_back(theta, ring < ringCount / 2 ? halfStretch : -halfStretch);
        }
    }
    // Used to spread v by height: a capsule of radius 0.5 and stretch 1 is 2 tall, so its top at y
    // = 1 gets v = 1 and its upper equator at y = 0.5 gets 0.75.
    const float totalHeight = 2.0f * radius + stretch;
    for (auto [theta, offset] : latitudes) {
        std::vector<std::uint32_t> ring;
        // The first column is repeated at the end with u = 1. Sharing it would make the last strip
        // run its texture backwards from nearly 1 to 0.
        for (int s = 0; s <= segments; ++s) {
            const float phi = glm::two_pi<float>() * static_cast<float>(s) / segments;
            const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            const glm::vec3 p = n * radius + glm::vec3(0, offset, 0);
            ring.push_back(b.vertex(p, n, {static_cast<float>(s) / segments, 0.5f + p.y / totalHeight}));
        }
        rings.push_back(std::move(ring));
    }
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        for (int s = 0; s < segments; ++s) {
            const auto a = rings[r][s], bb = rings[r][s + 1], c = rings[r + 1][s + 1], d = rings[r + 1][s];
            const glm::vec3 mid = (b.mesh.positions[a] + b.mesh.positions[c]) * 0.5f;
            // Subtracting the nearest point of the inner axis segment gives the outward direction:
            // horizontal on the straight wall, and away from the cap's own centre on the rounded
            // ends.
            const glm::vec3 outward = mid - glm::vec3(0, glm::clamp(mid.y, -halfStretch, halfStretch), 0);
            // Rows at the poles collapse to a point; skip the degenerate triangle there.
            if (r == 0) b.triangle(a, c, d, outward);
            else if (r + 2 == rings.size()) b.triangle(a, bb, c, outward);
            else b.quad(a, bb, c, d, outward);
        }
    }
    return b.finish();
}

MeshData makeCylinder(Cuts cuts) {
    const int segments = cuts.segments;
    Builder b;
    constexpr float kRadius = 0.5f, kHalfHeight = 1.0f;
    std::vector<std::uint32_t> top, bottom;
    for (int s = 0; s <= segments; ++s) {
        const float phi = glm::two_pi<float>() * static_cast<float>(s) / segments;
        const glm::vec3 n(std::cos(phi), 0, std::sin(phi));
        const float u = static_cast<float>(s) / segments;
        top.push_back(b.vertex(n * kRadius + glm::vec3(0, kHalfHeight, 0), n, {u, 1}));
        bottom.push_back(b.vertex(n * kRadius - glm::vec3(0, kHalfHeight, 0), n, {u, 0}));
    }
    for (int s = 0; s < segments; ++s) {
        // The average of two neighbouring side normals points out through the middle of the flat
        // strip between them.
        const glm::vec3 outward = (b.mesh.normals[top[s]] + b.mesh.normals[top[s + 1]]) * 0.5f;
        b.quad(bottom[s], bottom[s + 1], top[s + 1], top[s], outward);
    }
    // The caps get their own rim vertices, since the side's have horizontal normals. The same fan
    // order faces down for both caps, so triangle() flips the upper one.
    for (float sign : {1.0f, -1.0f}) {
        const glm::vec3 n(0, sign, 0);
        const auto centre = b.vertex(n * kHalfHeight, n, {0.5f, 0.5f});
        std::vector<std::uint32_t> rim;
        for (int s = 0; s <= segments; ++s) {
            const float phi = glm::two_pi<float>() * static_cast<float>(s) / segments;
            rim.push_back(b.vertex(glm::vec3(std::cos(phi) * kRadius, sign * kHalfHeight, std::sin(phi) * kRadius), n,
                                   {0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)}));
        }
        for (int s = 0; s < segments; ++s) b.triangle(centre, rim[s], rim[s + 1], n);
    }
    return b.finish();
}

MeshData makePlane() {
    Builder b;
    constexpr int kCells = 10;
    const glm::vec3 up(0, 1, 0);
    std::vector<std::uint32_t> grid;
    for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x)
            grid.push_back(b.vertex({static_cast<float>(x) - 5.0f, 0, static_cast<float>(z) - 5.0f}, up,
                                    {static_cast<float>(x) / kCells, static_cast<float>(z) / kCells}));
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            // A row holds 11 vertices for 10 cells. Cell x = 2, z = 1 starts at 13 and uses
            // corners 13, 14, 25 and 24.
            const auto i = static_cast<std::uint32_t>(z * (kCells + 1) + x);
            b.quad(grid[i], grid[i + 1], grid[i + kCells + 2], grid[i + kCells + 1], up);
        }
    return b.finish();
}

MeshData makeQuad() {
    Builder b;
    // The corners below run the way that faces +Z, so triangle() flips both halves to match this
    // normal.
    const glm::vec3 n(0, 0, -1);
    const auto p0 = b.vertex({-0.5f, -0.5f, 0}, n, {0, 0});
    const auto p1 = b.vertex({0.5f, -0.5f, 0}, n, {1, 0});
    const auto p2 = b.vertex({0.5f, 0.5f, 0}, n, {1, 1});
    const auto p3 = b.vertex({-0.5f, 0.5f, 0}, n, {0, 1});
    b.quad(p0, p1, p2, p3, n);
    return b.finish();
}

}  // namespace

const MeshData& primitiveMesh(PrimitiveMesh shape, MeshDetail detail) {
    struct RoundShapes {
        MeshData sphere, capsule, cylinder;
        explicit RoundShapes(MeshDetail d)
            : sphere(makeRoundedShape(0.5f, 0.0f, cutsFor(d))),
              capsule(makeRoundedShape(0.5f, 1.0f, cutsFor(d))),
              cylinder(makeCylinder(cutsFor(d))) {}
    };
    // Must list the levels in the order of MeshDetail, whose value is the index. The first call
    // builds every shape at every detail, whichever one was asked for.
    static const RoundShapes round[kMeshDetailCount] = {RoundShapes(MeshDetail::High), RoundShapes(MeshDetail::Medium),
                                                        RoundShapes(MeshDetail::Low)};
    static const MeshData box = makeBox();
    static const MeshData plane = makePlane();
    static const MeshData quad = makeQuad();
    const int level = std::clamp(static_cast<int>(detail), 0, kMeshDetailCount - 1);
    switch (shape) {
        case PrimitiveMesh::Box: return box;
        case PrimitiveMesh::Sphere: return round[level].sphere;
        case PrimitiveMesh::Capsule: return round[level].capsule;
        case PrimitiveMesh::Cylinder: return round[level].cylinder;
        case PrimitiveMesh::Plane: return plane;
        case PrimitiveMesh::Quad: return quad;
    }
    return box;
}

}  // namespace engine
