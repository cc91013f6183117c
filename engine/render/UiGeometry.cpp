/*
 * Works out which part of an image shows for a fill method, amount and origin, as triangles in the
 * unit square. Straight fills become one box; radial fills pick a pivot, a start angle and a sweep
 * scaled by the amount, then fan triangles out to the square's border. It is pure computation with
 * no shared state.
 */
#include "engine/render/UiGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

constexpr float kPi = 3.14159265358979f;

// A box without width or height gives no triangles; otherwise both wind counterclockwise.
std::vector<UnitTriangle> box(glm::vec2 min, glm::vec2 max) {
    if (max.x <= min.x || max.y <= min.y) return {};
    return {UnitTriangle{min, glm::vec2(max.x, min.y), max}, UnitTriangle{min, max, glm::vec2(min.x, max.y)}};
}

// Where a ray from `p` (inside the unit square) along `angle` leaves the square.
glm::vec2 exitPoint(glm::vec2 p, float angle) {
    const glm::vec2 d(std::cos(angle), std::sin(angle));
    // Each axis gives the distance to the wall the ray heads for, and the nearer wins: from the
    // centre at angle 0, x gives 0.5 and the exit is (1, 0.5). An axis the ray barely moves along
    // is skipped to avoid dividing by almost zero.
    float t = 1e9f;
    if (std::abs(d.x) > 1e-6f) t = std::min(t, ((d.x > 0 ? 1.0f : 0.0f) - p.x) / d.x);
    if (std::abs(d.y) > 1e-6f) t = std::min(t, ((d.y > 0 ? 1.0f : 0.0f) - p.y) / d.y);
    glm::vec2 q = p + d * std::max(t, 0.0f);
    return glm::clamp(q, glm::vec2(0.0f), glm::vec2(1.0f));
}

// A clockwise sweep of `sweep` radians from `start` around `pivot`.
std::vector<UnitTriangle> sweepFrom(glm::vec2 pivot, float start, float sweep) {
    std::vector<float> angles{start};
    const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const glm::vec2& c : corners) {
        const glm::vec2 d = c - pivot;
        // A corner that is the pivot itself has no direction.
        if (glm::length(d) < 1e-6f) continue;
        float a = std::atan2(d.y, d.x);
        // The corner's angle on the clockwise way from `start`, as a positive distance.
        float along = std::fmod(start - a, 2.0f * kPi);
        if (along < 0) along += 2.0f * kPi;
        // Corners at either end of the sweep are left out, since both end angles are added
        // separately.
        if (along > 1e-5f && along < sweep - 1e-5f) angles.push_back(start - along);
    }
    angles.push_back(start - sweep);
    // Corners were met in a fixed order; descending angles put them in clockwise order for the
    // fan.
    std::sort(angles.begin(), angles.end(), [](float a, float b) { return a > b; });
    std::vector<UnitTriangle> out;
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        const glm::vec2 a = exitPoint(pivot, angles[i]);
        const glm::vec2 b = exitPoint(pivot, angles[i + 1]);
        if (glm::length(a - b) > 1e-7f) out.push_back({pivot, a, b});
    }
    return out;
}

}  // namespace

std::vector<UnitTriangle> fillTriangles(FillMethod method, float amount, int origin) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (method == FillMethod::None) return box({0, 0}, {1, 1});
    if (amount <= 0.0f) return {};
    switch (method) {
        case FillMethod::Horizontal:
            // With an amount of 0.25, origin 1 fills x from 0.75 to 1 and other origins fill 0 to
            // 0.25.
            return origin == 1 ? box({1 - amount, 0}, {1, 1}) : box({0, 0}, {amount, 1});
        case FillMethod::Vertical:
            return origin == 1 ? box({0, 1 - amount}, {1, 1}) : box({0, 0}, {1, amount});
        case FillMethod::Radial90: {
            // Corners counted clockwise from the bottom left; the sweep starts along the edge that leads clockwise.
            const glm::vec2 pivots[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            const float starts[4] = {kPi / 2, 0, -kPi / 2, kPi};
            // Keeps an origin outside 0 to 3 from indexing past the tables.
            const int o = std::clamp(origin, 0, 3);
            return sweepFrom(pivots[o], starts[o], amount * kPi / 2);
        }
        case FillMethod::Radial180: {
            // Edges counted clockwise from the bottom.
            const glm::vec2 pivots[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            const float starts[4] = {kPi, kPi / 2, 0, -kPi / 2};
            const int o = std::clamp(origin, 0, 3);
            return sweepFrom(pivots[o], starts[o], amount * kPi);
        }
        case FillMethod::Radial360: {
            // Origins start at the bottom, right, top and left; origin 0 at 0.25 fills the lower
            // left quarter.
            const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi};
            const int o = std::clamp(origin, 0, 3);
            return sweepFrom({0.5f, 0.5f}, starts[o], amount * 2 * kPi);
        }
        case FillMethod::None: break;
    }
    return box({0, 0}, {1, 1});
}

float coveredArea(const std::vector<UnitTriangle>& triangles) {
    float area = 0.0f;
    for (const auto& t : triangles) {
        const glm::vec2 a = t[1] - t[0], b = t[2] - t[0];
        // Half the cross product, made positive so winding does not matter; overlaps would count
        // twice.
        area += std::abs(a.x * b.y - a.y * b.x) * 0.5f;
    }
    return area;
}

}  // namespace engine::render
