/*
 * Turns a box into the convex outline it casts on the ground and the height range it fills, which
 * the navigation system carves out of its mesh. Enabling and disabling only add the obstacle to
 * that system or take it off.
 */
#include "engine/nav/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"

namespace engine {

void NavMeshObstacle::onEnable() {
    if (auto* nav = world().system<NavigationSystem>()) nav->add(*this);
}

void NavMeshObstacle::onDisable() {
    if (auto* nav = world().system<NavigationSystem>()) nav->remove(*this);
}

bool NavMeshObstacle::footprint(std::vector<glm::vec2>& corners, float& minY, float& maxY) const {
    corners.clear();
    const Transform& t = transform();
    // The absolute scale keeps a mirrored object's box positive. The tests below are written as
    // !(x > 0) so that NaN fails them too.
    const glm::vec3 half = Size * glm::abs(t.lossyScale()) * 0.5f;
    for (int i = 0; i < 3; ++i)
        if (!(Size[i] > 0.0f) || !(half[i] > 0.0f) || !std::isfinite(half[i])) return false;
    const glm::vec3 centre = t.transformPoint(Centre);
    const glm::quat rotation = t.rotation();
    std::vector<glm::vec2> points;
    minY = INFINITY;
    maxY = -INFINITY;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 p = centre + rotation * glm::vec3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                                          (i & 4) ? half.z : -half.z);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
        points.emplace_back(p.x, p.z);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The convex hull of the eight corners seen from above (monotone chain).
    std::sort(points.begin(), points.end(), [](auto& a, auto& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    // Twice the signed area of o, a, b: positive for a left turn. Popping on zero as well removes
    // the duplicates that an upright box gives, whose eight corners fall on four points.
    auto cross = [](const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<glm::vec2> hull(points.size() * 2);
    std::size_t k = 0;
    for (const auto& p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 1e-9f) --k;
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 1e-9f) --k;
        hull[k++] = points[i];
    }
    // The second pass ends on the starting point again, so the last entry is dropped: a unit box
    // gives 5 entries and 4 corners.
    hull.resize(k > 1 ? k - 1 : k);
    if (hull.size() < 3) return false;
    corners = std::move(hull);
    return true;
}

}  // namespace engine

using engine::NavMeshObstacle;

VELMORRA_REGISTER(NavMeshObstacle) {
    type.field("Centre", &NavMeshObstacle::Centre);
    type.field("Size", &NavMeshObstacle::Size);
}
