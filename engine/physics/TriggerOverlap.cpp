#include "engine/physics/TriggerOverlap.h"

#include <algorithm>
#include <cmath>

namespace engine::trigger_overlap {

namespace {

enum class Core { Point, Segment, Box, Other };

struct Grown {
    Core core = Core::Other;
    btVector3 p0{0, 0, 0}, p1{0, 0, 0};  // point: p0; segment: p0 to p1 (world)
    btVector3 half{0, 0, 0};             // box: inner half extents
    const btTransform* pose = nullptr;   // box: its world pose
    btScalar radius = 0;
};

Core coreOf(const btCollisionShape& s) {
    switch (s.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: return Core::Point;
        case CAPSULE_SHAPE_PROXYTYPE: return Core::Segment;
        case BOX_SHAPE_PROXYTYPE: return Core::Box;
        default: return Core::Other;
    }
}

Grown grow(const btCollisionShape& s, const btTransform& pose) {
    Grown g;
    g.core = coreOf(s);
    switch (g.core) {
        case Core::Point:
            g.p0 = pose.getOrigin();
            g.radius = static_cast<const btSphereShape&>(s).getRadius();
            break;
        case Core::Segment: {
            const auto& c = static_cast<const btCapsuleShape&>(s);
            btVector3 axis(0, 0, 0);
            axis[c.getUpAxis()] = c.getHalfHeight();
            g.p0 = pose * axis;
            g.p1 = pose * -axis;
            g.radius = c.getRadius();
            break;
        }
        case Core::Box: {
            const auto& b = static_cast<const btBoxShape&>(s);
            g.half = b.getHalfExtentsWithoutMargin();
            g.pose = &pose;
            g.radius = b.getMargin();
            break;
        }
        case Core::Other: break;
    }
    return g;
}

// Squared distance from a point (box space) to the box.
btScalar pointBox2(const btVector3& p, const btVector3& half) {
    btScalar d2 = 0;
    for (int i = 0; i < 3; ++i) {
        const btScalar excess = std::max(std::abs(p[i]) - half[i], btScalar(0));
        d2 += excess * excess;
    }
    return d2;
}

btScalar pointSegment2(const btVector3& p, const btVector3& a, const btVector3& b) {
    const btVector3 ab = b - a;
    const btScalar len2 = ab.length2();
    btScalar t = len2 > 0 ? (p - a).dot(ab) / len2 : 0;
    t = std::clamp(t, btScalar(0), btScalar(1));
    return (a + ab * t - p).length2();
}

// Closest points of two segments (after Ericson, Real-Time Collision Detection 5.1.9).
btScalar segmentSegment2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    const btScalar tiny = btScalar(1e-12);
    btScalar s = 0, t = 0;
    if (a <= tiny && e <= tiny) return r.length2();
    if (a <= tiny) {
        t = std::clamp(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= tiny) {
            s = std::clamp(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2), denom = a * e - b * b;
            s = denom > tiny ? std::clamp((b * f - c * e) / denom, btScalar(0), btScalar(1)) : btScalar(0);
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

// Whether a segment (box space) passes through the box: slab clipping.
bool segmentCrossesBox(const btVector3& a, const btVector3& b, const btVector3& half) {
    btScalar t0 = 0, t1 = 1;
    const btVector3 d = b - a;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < btScalar(1e-12)) {
            if (std::abs(a[i]) > half[i]) return false;
            continue;
        }
        btScalar lo = (-half[i] - a[i]) / d[i], hi = (half[i] - a[i]) / d[i];
        if (lo > hi) std::swap(lo, hi);
        t0 = std::max(t0, lo);
        t1 = std::min(t1, hi);
        if (t0 > t1) return false;
    }
    return true;
}

// Squared distance from a segment (box space) to the box, or any figure at or
// past `limit2` once the distance is known to reach that far, or any figure
// below it once one is known to be nearer (the caller only asks which side of
// the limit it is). Outside the box the nearest points are an end of the
// segment and the box, or the segment and an edge of the box.
btScalar segmentBox2(const btVector3& a, const btVector3& b, const btVector3& half, btScalar limit2) {
    // Apart on one axis by more than the limit: the whole segment is (with a
    // hair of slack, so rounding never turns a touching pair away here).
    const btScalar reach = std::sqrt(limit2) * btScalar(1.0001) + btScalar(1e-5);
    for (int i = 0; i < 3; ++i)
        if (std::min(a[i], b[i]) > half[i] + reach || std::max(a[i], b[i]) < -half[i] - reach) return limit2;
    btScalar best = std::min(pointBox2(a, half), pointBox2(b, half));
    if (best < limit2) return best;
    if (segmentCrossesBox(a, b, half)) return 0;
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (int su = -1; su <= 1; su += 2)
            for (int sv = -1; sv <= 1; sv += 2) {
                btVector3 e0(0, 0, 0), e1(0, 0, 0);
                e0[u] = e1[u] = half[u] * btScalar(su);
                e0[v] = e1[v] = half[v] * btScalar(sv);
                e0[axis] = -half[axis];
                e1[axis] = half[axis];
                best = std::min(best, segmentSegment2(a, b, e0, e1));
                if (best < limit2) return best;
            }
    }
    return best;
}

// Squared distance between the cores, exact on the side of `limit2` it falls
// (box and segment stop early); false for a pair of boxes.
bool coreDistance2(const Grown& a, const Grown& b, btScalar limit2, btScalar& d2) {
    if (a.core == Core::Box && b.core == Core::Box) return false;
    if (b.core == Core::Box) return coreDistance2(b, a, limit2, d2);
    if (a.core == Core::Box) {
        const btTransform inverse = a.pose->inverse();
        if (b.core == Core::Point) d2 = pointBox2(inverse * b.p0, a.half);
        else d2 = segmentBox2(inverse * b.p0, inverse * b.p1, a.half, limit2);
        return true;
    }
    if (a.core == Core::Point && b.core == Core::Point) d2 = (a.p0 - b.p0).length2();
    else if (a.core == Core::Point) d2 = pointSegment2(a.p0, b.p0, b.p1);
    else if (b.core == Core::Point) d2 = pointSegment2(b.p0, a.p0, a.p1);
    else d2 = segmentSegment2(a.p0, a.p1, b.p0, b.p1);
    return true;
}

}  // namespace

bool supported(const btCollisionShape& a, const btCollisionShape& b) {
    const Core ca = coreOf(a), cb = coreOf(b);
    if (ca == Core::Other || cb == Core::Other) return false;
    return !(ca == Core::Box && cb == Core::Box);
}

Result test(const btCollisionShape& a, const btTransform& poseA, const btCollisionShape& b, const btTransform& poseB) {
    if (!supported(a, b)) return Result::Unsupported;
    const Grown ga = grow(a, poseA), gb = grow(b, poseB);
    btScalar d2 = 0;
    const btScalar reach = ga.radius + gb.radius;
    if (!coreDistance2(ga, gb, reach * reach, d2)) return Result::Unsupported;
    return d2 < reach * reach ? Result::Overlap : Result::Apart;
}

}  // namespace engine::trigger_overlap
