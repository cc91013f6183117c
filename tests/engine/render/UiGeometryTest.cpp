// The shapes of partial fills: how much of the image each covers, and which
// part.

#include <gtest/gtest.h>

#include "engine/render/UiGeometry.h"

using engine::FillMethod;
using engine::render::coveredArea;
using engine::render::fillTriangles;

namespace {

// Tests the triangles fillTriangles makes for a partial fill in two ways: their summed area
// against the expected share, and single points that must or must not be covered. The helper
// inside answers the point checks from the signs of three edge cross products. A point is covered
// unless those signs are mixed, so either winding works and a point on an edge counts as in. The
// table fixes which side a fill starts from, and the last test checks that a larger amount covers
// more.
bool inside(const std::vector<engine::render::UnitTriangle>& tris, glm::vec2 p) {
    for (const auto& t : tris) {
        auto side = [](glm::vec2 a, glm::vec2 b, glm::vec2 q) { return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x); };
        const float d1 = side(t[0], t[1], p), d2 = side(t[1], t[2], p), d3 = side(t[2], t[0], p);
        const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) return true;
    }
    return false;
}

struct FillCase {
    FillMethod method;
    int origin;
    float amount;
    float area;
    // A point with x above 1 switches its check off. The full fills use {2, 2} for out because
    // they leave nothing uncovered.
    glm::vec2 in, out;
};

TEST(UiGeometry, FillsCoverTheirShareFromTheirOrigin) {
    const std::vector<FillCase> cases = {
        {FillMethod::None, 0, 0.3f, 1.0f, {0.9f, 0.9f}, {2, 2}},
        {FillMethod::Horizontal, 0, 0.3f, 0.3f, {0.2f, 0.5f}, {0.4f, 0.5f}},
        {FillMethod::Horizontal, 1, 0.3f, 0.3f, {0.8f, 0.5f}, {0.6f, 0.5f}},
        {FillMethod::Vertical, 0, 0.6f, 0.6f, {0.5f, 0.5f}, {0.5f, 0.7f}},
        {FillMethod::Vertical, 1, 0.6f, 0.6f, {0.5f, 0.5f}, {0.5f, 0.3f}},
        {FillMethod::Radial360, 0, 0.25f, 0.25f, {0.25f, 0.25f}, {0.75f, 0.25f}},
        {FillMethod::Radial360, 0, 0.5f, 0.5f, {0.25f, 0.75f}, {0.75f, 0.5f}},
        {FillMethod::Radial360, 2, 0.25f, 0.25f, {0.75f, 0.75f}, {0.25f, 0.75f}},
        {FillMethod::Radial360, 0, 1.0f, 1.0f, {0.9f, 0.1f}, {2, 2}},
        {FillMethod::Radial180, 0, 0.5f, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
        {FillMethod::Radial90, 0, 0.5f, 0.5f, {0.2f, 0.8f}, {0.8f, 0.2f}},
        {FillMethod::Radial90, 0, 1.0f, 1.0f, {0.95f, 0.95f}, {2, 2}},
        {FillMethod::Horizontal, 0, 0.0f, 0.0f, {2, 2}, {0.01f, 0.5f}},
        {FillMethod::Vertical, 0, 1.7f, 1.0f, {0.5f, 0.99f}, {2, 2}},  // read clamped
    };
    for (const auto& c : cases) {
        const auto tris = fillTriangles(c.method, c.amount, c.origin);
        SCOPED_TRACE(testing::Message() << "method " << int(c.method) << " origin " << c.origin << " amount " << c.amount);
        EXPECT_NEAR(coveredArea(tris), c.area, 1e-4f);
        if (c.in.x <= 1) EXPECT_TRUE(inside(tris, c.in));
        if (c.out.x <= 1) EXPECT_FALSE(inside(tris, c.out));
    }
}

TEST(UiGeometry, ARadialFillGrowsSteadilyWithTheAmount) {
    float last = 0.0f;
    // Starts at 1, since an empty fill could not exceed the starting area of 0.
    for (int i = 1; i <= 40; ++i) {
        const float area = coveredArea(fillTriangles(FillMethod::Radial360, float(i) / 40.0f, 1));
        EXPECT_GT(area, last);
        last = area;
    }
    EXPECT_NEAR(last, 1.0f, 1e-4f);
}

}  // namespace
