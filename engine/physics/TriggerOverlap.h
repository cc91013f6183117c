#pragma once
// Direct overlap tests for trigger pairs. Private to engine/physics.
//
// Every shape a collider makes is a core (a point, a segment or a box) grown
// by a radius: a sphere is a point grown by its radius, a capsule a segment
// grown by its radius, and a Bullet box a box shrunk by its margin grown by
// the margin again (its edges are rounded). Two shapes overlap exactly when
// their cores are closer than the sum of the radii, which is what Bullet's
// own contact tests find, without the general convex search.

#include <btBulletDynamicsCommon.h>

namespace engine::trigger_overlap {

// The outcome of a direct test: the pair is not one it knows (leave it to
// Bullet), or they overlap, or they do not.
enum class Result { Unsupported, Overlap, Apart };

// Whether two convex shapes at their world poses overlap (penetrate).
Result test(const btCollisionShape& a, const btTransform& poseA, const btCollisionShape& b, const btTransform& poseB);

// Whether test() knows this pair of shapes.
bool supported(const btCollisionShape& a, const btCollisionShape& b);

}  // namespace engine::trigger_overlap
