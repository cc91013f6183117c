/*
 * Moves an upright capsule through the Bullet world by sweeping it, without simulating it as a
 * body. A move first pushes the capsule out of overlaps, then lifts it by the step height if it
 * was grounded, slides it horizontally, and finally applies the vertical part, which also takes
 * the lift back. The callbacks at the top filter what these queries may meet. The flags left by
 * one move decide whether the next may climb steps, so moves depend on each other in order.
 */
#include "engine/physics/CharacterMover.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

namespace {

// The mover keeps this far from what it touches, so that the next sweep
// starts clear of it and a tiny push down still finds the floor.
constexpr float kSkin = 0.01f;
// Each hit uses up one pass, so a corner of several surfaces ends the slide after four hits and
// drops whatever motion is left.
constexpr int kSlideIterations = 4;

bool skipForMover(const BulletWorld& world, const btCollisionObject* object, const btCollisionObject* self) {
    return object == self || !world.isSolidForQueries(object);
}

// Dynamic bodies do not push the mover about: they bounce off it instead.
bool isDynamicBody(const btCollisionObject* object) {
    return object->getUserIndex() == kUserBody && !object->isStaticOrKinematicObject();
}

// Finds the nearest surface that opposes the sweep. The direction is normalized here, so the sweep
// must have a length above zero.
class MoverSweep final : public btCollisionWorld::ClosestConvexResultCallback {
public:
    MoverSweep(const BulletWorld& world, const btCollisionObject* self, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), m_world(world), m_self(self), m_direction((to - from).normalized()) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return !skipForMover(m_world, static_cast<const btCollisionObject*>(proxy->m_clientObject), m_self);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btVector3 normal = normalInWorldSpace
                                     ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces we are moving away from (or along) do not stop us.
        if (normal.dot(m_direction) > -1e-4f) return btScalar(1.0);
        // Only opposing hits reach the base class, which records the closest one. A floor brushed
        // by a horizontal sweep has a dot near 0 and is passed over, otherwise it would stop every
        // walk at fraction 0.
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }

private:
    const BulletWorld& m_world;
    const btCollisionObject* m_self;
    btVector3 m_direction;
};

// Collects the single deepest overlap and the push that undoes it. Shallower contacts are dropped
// rather than summed, so two contacts with the same floor do not push twice.
class MoverPenetration final : public btCollisionWorld::ContactResultCallback {
public:
    MoverPenetration(const BulletWorld& world, const btCollisionObject* self) : m_world(world), m_self(self) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return !skipForMover(m_world, static_cast<const btCollisionObject*>(proxy->m_clientObject), m_self);
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        const float distance = cp.getDistance();
        if (distance >= 0.0f || -distance <= deepest) return 0;
        // Bullet's normal points from b to a: out of the other object when we are a.
        const btCollisionObject* other = a->getCollisionObject() == m_self ? b->getCollisionObject() : a->getCollisionObject();
        // Dynamic bodies are left out of the push only; the sweeps still stop at them.
        if (skipForMover(m_world, other, m_self) || isDynamicBody(other)) return 0;
        push = (a->getCollisionObject() == m_self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB) * -distance;
        deepest = -distance;
        return 0;
    }

    btVector3 push{0, 0, 0};
    float deepest = 0.0f;

private:
    const BulletWorld& m_world;
    const btCollisionObject* m_self;
};

class MoverGroundRay final : public btCollisionWorld::ClosestRayResultCallback {
public:
    MoverGroundRay(const BulletWorld& world, const btCollisionObject* self, const btVector3& from, const btVector3& to)
        : ClosestRayResultCallback(from, to), m_world(world), m_self(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return !skipForMover(m_world, static_cast<const btCollisionObject*>(proxy->m_clientObject), m_self);
    }

private:
    const BulletWorld& m_world;
    const btCollisionObject* m_self;
};

// The distance travelled already has the skin taken off. The normal and point mean something only
// when hit is true.
struct SweepResult {
    bool hit = false;
    float travelled = 0.0f;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
};

}  // namespace

bool CharacterMover::describeShape(const glm::vec3& lossyScale, ShapeDesc& out) const {
    out = ShapeDesc{};
    const glm::vec3 s = glm::abs(lossyScale);
    const float r = Radius * std::max(s.x, s.z);
    const float h = Height * s.y;
    // Written as negated comparisons so that NaN fails as well as zero and negative sizes.
    if (!(Radius > 0.0f) || !(Height > 0.0f) || !(r > 0.0f) || !(h > 0.0f) || !std::isfinite(r) || !std::isfinite(h))
        return false;
    out.kind = ShapeDesc::Kind::Capsule;
    out.radius = r;
    out.height = std::max(h, 2.0f * r);
    out.axis = 1;
    return true;
}

// Clearing the flags makes the first move after enabling start ungrounded, so it gets no step
// lift.
void CharacterMover::onDisable() {
    Collider::onDisable();
    m_flags = CollisionFlags::None;
    m_velocity = glm::vec3(0.0f);
}

CollisionFlags CharacterMover::move(const glm::vec3& displacement) {
    if (!isActiveAndEnabled()) return CollisionFlags::None;
    Transform& t = transform();
    const glm::vec3 feet = t.position();
    if (!finite(displacement) || !finite(feet)) {
        // Warns once for a run of bad moves; the next finite move arms the warning again. The
        // position, flags and velocity stay as the last good move left them.
        if (!m_warnedBadMove)
            Log::warning("CharacterMover on \"" + object().path() + "\": a move by a non-finite displacement is ignored");
        m_warnedBadMove = true;
        return m_flags;
    }
    m_warnedBadMove = false;
    const float dt = world().time().deltaTime();

    PhysicsSystem* physics = world().system<PhysicsSystem>();
    if (physics) physics->syncIfStale();
    ColliderEntry* entry = physicsEntry();
    if (!physics || !entry || entry->inert || !entry->shape || !entry->object) {
        // A degenerate shape collides with nothing: the move happens as asked.
        t.setPosition(feet + displacement);
        m_flags = CollisionFlags::None;
        m_velocity = dt > 0.0f ? displacement / dt : glm::vec3(0.0f);
        return m_flags;
    }

    BulletWorld& bw = physics->bullet();
    btCollisionObject* self = entry->object.get();
    const auto* shape = static_cast<const btConvexShape*>(entry->shape.get());
    const glm::vec3 centreNow = t.transformPoint(Centre);
    // The sweeps work on the capsule's centre while the transform holds the object's position, so
    // this offset is kept to convert back at the end.
    const glm::vec3 offset = centreNow - feet;
    btVector3 pos = toBt(centreNow);
    // Distance from the centre to the middle of either end cap: height 2 and radius 0.5 give 0.5,
    // and a sphere gives 0.
    const float halfCylinder = std::max(0.0f, entry->desc.height * 0.5f - entry->desc.radius);
    const float cosLimit = std::cos(glm::radians(std::clamp(SlopeLimit, 0.0f, 90.0f)));
    // Has to be read before the flags are replaced at the end of the move.
    const bool wasGrounded = isGrounded();
    CollisionFlags flags = CollisionFlags::None;

    // Out of anything we were pushed or placed into.
    for (int i = 0; i < 4; ++i) {
        // The contact test reads the pose from the object, so each pass must place it at the
        // corrected position first. Each pass undoes the deepest overlap, which may uncover
        // another, hence up to four.
        self->setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
        MoverPenetration penetration(bw, self);
        bw.dynamics.contactTest(self, penetration);
        if (penetration.deepest <= 0.0f) break;
        pos += penetration.push;
    }

    auto sweep = [&](const btVector3& from, const btVector3& motion) {
        SweepResult result;
        const float length = motion.length();
        if (length < 1e-7f) return result;
        const btVector3 dir = motion / length;
        // Looks one skin further than asked, so a surface just past the end still keeps its gap.
        const btVector3 to = from + dir * (length + kSkin);
        MoverSweep callback(bw, self, from, to);
        bw.dynamics.convexSweepTest(shape, btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), callback, 0.0f);
        if (!callback.hasHit()) {
            result.travelled = length;
            return result;
        }
        result.hit = true;
        // Converts the fraction of the lengthened sweep back to a distance and stops a skin short.
        // For length 0.5 and fraction 0.5 that is 0.5 * 0.51 - 0.01 = 0.245. A start already
        // within the skin would come out negative, so it is clamped to 0.
        result.travelled = std::clamp(callback.m_closestHitFraction * (length + kSkin) - kSkin, 0.0f, length);
        result.normal = callback.m_hitNormalWorld.normalized();
        result.point = callback.m_hitPointWorld;
        return result;
    };
    // Sorts a hit by its height on the capsule and the way its normal points. With the centre at y
    // 1 and a half cylinder of 0.5, points up to about 0.5 can be Below and points from about 1.5
    // can be Above; the rest are Sides.
    auto classify = [&](const SweepResult& hit, const btVector3& at) {
        if (hit.point.y() <= at.y() - halfCylinder + 1e-3f && hit.normal.y() > 1e-3f) return CollisionFlags::Below;
        if (hit.point.y() >= at.y() + halfCylinder - 1e-3f && hit.normal.y() < -1e-3f) return CollisionFlags::Above;
        return CollisionFlags::Sides;
    };

    // The capsule's lowest point before the move: edges up to a step above it can be stood on.
    const float bottomAtStart = pos.y() - entry->desc.height * 0.5f;
    // Met with the rounded bottom, the corner of a step has a steep normal; what
    // counts is the surface just beyond the corner, under the capsule.
    auto walkableBeyond = [&](const btVector3& point, const btVector3& at) {
        // Horizontal direction from the capsule's axis to the corner. The ray starts 0.02 beyond
        // the corner and runs from 0.05 above it to 0.05 below, so it reads the top of the step
        // instead of its edge.
        btVector3 inward(point.x() - at.x(), 0.0f, point.z() - at.z());
        if (inward.length2() > 1e-8f) inward.normalize();
        const btVector3 from = point + inward * 0.02f + btVector3(0.0f, 0.05f, 0.0f);
        const btVector3 to = from - btVector3(0.0f, 0.1f, 0.0f);
        MoverGroundRay ray(bw, self, from, to);
        bw.dynamics.rayTest(from, to, ray);
        return ray.hasHit() && ray.m_hitNormalWorld.normalized().y() >= cosLimit;
    };

    // Horizontal part, lifted by the step height when walking on the ground.
    btVector3 horizontal(displacement.x, 0.0f, displacement.z);
    float lifted = 0.0f;
    // Airborne moves get no lift, so a jump cannot climb a ledge this way. A low ceiling shortens
    // the lift, and the distance really travelled is what the vertical part takes back.
    if (wasGrounded && horizontal.length2() > 1e-10f && StepOffset > 0.0f) {
        const SweepResult up = sweep(pos, btVector3(0.0f, StepOffset, 0.0f));
        lifted = up.travelled;
        pos.setY(pos.y() + lifted);
    }
    btVector3 remaining = horizontal;
    for (int i = 0; i < kSlideIterations && remaining.length2() > 1e-12f; ++i) {
        const SweepResult hit = sweep(pos, remaining);
        const btVector3 dir = remaining.normalized();
        pos += dir * hit.travelled;
        if (!hit.hit) break;
        remaining = dir * (remaining.length() - hit.travelled);
        const CollisionFlags kind = classify(hit, pos);
        if (hit.normal.y() >= cosLimit) {
            // A walkable slope: follow it.
            flags = flags | CollisionFlags::Below;
            // Removes the part going into the slope. A remaining (1, 0, 0) against normal (-0.6,
            // 0.8, 0) becomes (0.64, 0.48, 0), which climbs along the surface.
            remaining -= hit.normal * remaining.dot(hit.normal);
        } else {
            // A surface under the capsule that is too steep must not count as ground, so Below is
            // reported as Sides here.
            flags = flags | (kind == CollisionFlags::Below ? CollisionFlags::Sides : kind);
            // A wall: slide along it, never up it.
            btVector3 flat(hit.normal.x(), 0.0f, hit.normal.z());
            if (flat.length2() < 1e-8f) break;
            flat.normalize();
            // Only the horizontal part of the normal is used, so a steep slope adds no height.
            // Against a wall facing (-1, 0, 0), a remaining (1, 0, 1) becomes (0, 0, 1).
            remaining -= flat * remaining.dot(flat);
        }
    }

    // Vertical part, including coming back down from the step.
    remaining = btVector3(0.0f, displacement.y - lifted, 0.0f);
    // A grounded jump of 0.5 lifted by 0.3 has 0.2 left to rise, while a fall of 0.05 must drop
    // 0.35. With no vertical displacement and no lift the loop is skipped, so staying grounded on
    // a flat floor then takes a small push down.
    for (int i = 0; i < kSlideIterations && remaining.length2() > 1e-12f; ++i) {
        const SweepResult hit = sweep(pos, remaining);
        const btVector3 dir = remaining.normalized();
        pos += dir * hit.travelled;
        if (!hit.hit) break;
        remaining = dir * (remaining.length() - hit.travelled);
        const CollisionFlags kind = classify(hit, pos);
        // Ground: a walkable surface, or the edge of a step met by the rounded bottom.
        const bool stepEdge = kind == CollisionFlags::Below && hit.point.y() <= bottomAtStart + StepOffset + 1e-3f &&
                              walkableBeyond(hit.point, pos);
        // Landing ends the move, so gravity does not creep the capsule down a walkable slope.
        if (dir.y() < 0.0f && (hit.normal.y() >= cosLimit || stepEdge)) {
            flags = flags | CollisionFlags::Below;
            break;
        }
        if (dir.y() > 0.0f && kind == CollisionFlags::Above) {
            flags = flags | CollisionFlags::Above;
            break;
        }
        // Too steep to stand on: slide down it.
        flags = flags | CollisionFlags::Sides;
        // Falling (0, -1, 0) onto normal (0.866, 0.5, 0) leaves about (0.433, -0.75, 0), down
        // along the slope.
        remaining -= hit.normal * remaining.dot(hit.normal);
    }

    const glm::vec3 newFeet = toGlm(pos) - offset;
    t.setPosition(newFeet);
    // The pose is taken again from the moved transform, so the collision object and the entry
    // agree with it. Refreshing the bounds lets later queries find the capsule in its new place
    // before the next step.
    const btTransform pose(btQuaternion::getIdentity(), toBt(t.transformPoint(Centre)));
    self->setWorldTransform(pose);
    entry->pose = pose;
    if (entry->inWorld) bw.dynamics.updateSingleAabb(self);
    m_flags = flags;
    // Measured from the start position, so push-out counts too, and blocked motion does not. A
    // zero frame time gives zero velocity instead of a division by zero.
    m_velocity = dt > 0.0f ? (newFeet - feet) / dt : glm::vec3(0.0f);
    return flags;
}

}  // namespace engine

using engine::CharacterMover;

// Only the settings are registered; the flags and velocity are results of the last move.
VELMORRA_REGISTER(CharacterMover) {
    type.field("Centre", &CharacterMover::Centre);
    type.field("Radius", &CharacterMover::Radius);
    type.field("Height", &CharacterMover::Height);
    type.field("SlopeLimit", &CharacterMover::SlopeLimit);
    type.field("StepOffset", &CharacterMover::StepOffset);
}
