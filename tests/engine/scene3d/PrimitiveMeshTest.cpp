// The built-in meshes: the sizes level builders rely on, normals that point
// out of the surface, and triangles wound the way the renderer culls.

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/scene3d/PrimitiveMesh.h"

namespace {

using engine::PrimitiveMesh;

// A mesh with the exact bounds it must have, in its own local space.
struct Shape {
    PrimitiveMesh mesh;
    const char* name;
    glm::vec3 min;
    glm::vec3 max;
};

class PrimitiveShapes : public ::testing::TestWithParam<Shape> {};

// Checks the arrays first and the triangles after, since the triangle loop relies on matching
// sizes. A failed ASSERT leaves only this helper, so the caller goes on to its next detail level.
void expectWellFormed(const engine::MeshData& m) {
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.uvs.size(), m.positions.size());
    for (const auto& n : m.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
    // The small margin allows for rounding in computed coordinates at the edges of the 0 to 1
    // range.
    for (const auto& uv : m.uvs) {
        EXPECT_GE(uv.x, -1e-5f);
        EXPECT_LE(uv.x, 1.0f + 1e-5f);
        EXPECT_GE(uv.y, -1e-5f);
        EXPECT_LE(uv.y, 1.0f + 1e-5f);
    }
    // Bad triangles are counted and reported once at the end, so a wrongly wound mesh gives one
    // failure with a total instead of one per triangle.
    int inward = 0, degenerate = 0;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const auto a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        // Guards the lookups below. One bound serves positions and normals alike, because their
        // sizes were found equal above.
        ASSERT_LT(std::max({a, b, c}), m.positions.size());
        // The cross product's direction follows the order a, b, c, and its length is twice the
        // triangle's area.
        const glm::vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        // A triangle with almost no area has no reliable direction, so it is counted on its own
        // and left out of the winding check.
        if (glm::length(face) < 1e-7f) {
            ++degenerate;
            continue;
        }
        // The winding agrees with the surface normals the lighting uses.
        const glm::vec3 normal = m.normals[a] + m.normals[b] + m.normals[c];
        // Only the sign matters, so neither vector is normalised. Zero counts as inward too, as a
        // face at right angles to its normals does not point outwards.
        if (glm::dot(face, normal) <= 0.0f) ++inward;
    }
    EXPECT_EQ(inward, 0);
    EXPECT_EQ(degenerate, 0);
}


const engine::MeshDetail kDetails[] = {engine::MeshDetail::High, engine::MeshDetail::Medium,
                                       engine::MeshDetail::Low};

// Every cut of a shape has the same size, so switching cuts with distance never changes what is drawn.
TEST_P(PrimitiveShapes, HaveTheirDocumentedBoundsAtEveryDetail) {
    for (auto detail : kDetails) {
        const auto& m = engine::primitiveMesh(GetParam().mesh, detail);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(m.boundsMin[axis], GetParam().min[axis], 1e-4f) << "axis " << axis << " detail " << int(detail);
            EXPECT_NEAR(m.boundsMax[axis], GetParam().max[axis], 1e-4f) << "axis " << axis << " detail " << int(detail);
        }
    }
}

TEST_P(PrimitiveShapes, AreWellFormedAndFaceOutwardsAtEveryDetail) {
    for (auto detail : kDetails) {
        SCOPED_TRACE("detail " + std::to_string(int(detail)));
        expectWellFormed(engine::primitiveMesh(GetParam().mesh, detail));
    }
}

// Only the curved shapes gain from more triangles. The flat-sided ones must have the same count at
// every detail, so a coarser cut saves nothing there and must not alter them.
TEST_P(PrimitiveShapes, CoarserCutsOfRoundShapesHaveFewerTriangles) {
    const auto high = engine::primitiveMesh(GetParam().mesh, engine::MeshDetail::High).triangleCount();
    const auto medium = engine::primitiveMesh(GetParam().mesh, engine::MeshDetail::Medium).triangleCount();
    const auto low = engine::primitiveMesh(GetParam().mesh, engine::MeshDetail::Low).triangleCount();
    const auto shape = GetParam().mesh;
    if (shape == PrimitiveMesh::Sphere || shape == PrimitiveMesh::Capsule || shape == PrimitiveMesh::Cylinder) {
        EXPECT_GT(high, medium);
        EXPECT_GT(medium, low);
    } else {
        EXPECT_EQ(high, medium);
        EXPECT_EQ(medium, low);
    }
}

// Capsule and Cylinder are 2 units tall and 1 wide, while Box and Sphere measure 1 each way. Plane
// is 10 × 10 and lies flat in y, Quad is 1 × 1 and flat in z, so their bounds have zero thickness
// on that axis.
INSTANTIATE_TEST_SUITE_P(
    Scene3D, PrimitiveShapes,
    ::testing::Values(Shape{PrimitiveMesh::Box, "Box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      Shape{PrimitiveMesh::Sphere, "Sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      Shape{PrimitiveMesh::Capsule, "Capsule", {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
                      Shape{PrimitiveMesh::Cylinder, "Cylinder", {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
                      Shape{PrimitiveMesh::Plane, "Plane", {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}},
                      Shape{PrimitiveMesh::Quad, "Quad", {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}}),
    [](const auto& c) { return std::string(c.param.name); });

// Shares its suite name with the parameterised tests without a clash, because those are registered
// under the Scene3D prefix. A camera looking along +Z sees faces whose normals point to -Z.
TEST(PrimitiveShapes, TheQuadFacesACameraLookingAlongZ) {
    for (const auto& n : engine::primitiveMesh(PrimitiveMesh::Quad).normals) EXPECT_EQ(n, glm::vec3(0, 0, -1));
    for (const auto& n : engine::primitiveMesh(PrimitiveMesh::Plane).normals) EXPECT_EQ(n, glm::vec3(0, 1, 0));
}

}  // namespace
