/*
 * Keeps a Bullet dynamics world in step with the engine's collider and rigidbody components.
 * syncIn reads structure, fields and transforms into entries and Bullet objects, preStep turns
 * gathered forces, impulses and drag into body motion, and writeBack carries simulated poses to
 * the transforms. Solid colliders under a registered rigidbody become children of that body's
 * shape, while the other kinds get a collision object of their own. The two maps own the entries;
 * lists, bodies and Bullet's user pointers refer to them raw, so an entry has to be taken out of
 * those before it is erased.
 */
#include "engine/physics/BulletWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/TriggerOverlap.h"

namespace engine {

namespace groups {
int groupOf(EntryKind kind) {
    switch (kind) {
        case EntryKind::StaticSolid: return StaticSolid;
        case EntryKind::BodySolid: return BodySolid;
        case EntryKind::StaticTrigger: return StaticTrigger;
        case EntryKind::BodyTrigger: return BodyTrigger;
        case EntryKind::Mover: return Mover;
    }
    return 0;
}

// Bullet's default filter pairs two objects when each one's group is in the other's mask, so the
// table has to agree in both directions: StaticTrigger lists Mover and Mover lists StaticTrigger.
// A kind added to one side alone would pair with nothing.
int maskOf(EntryKind kind) {
    switch (kind) {
        // Static colliders meet bodies only; movers find walls with their own sweeps.
        case EntryKind::StaticSolid: return BodySolid | BodyTrigger;
        case EntryKind::BodySolid: return All;
        // A static trigger needs a body or a mover on the other side.
        case EntryKind::StaticTrigger: return BodySolid | BodyTrigger | Mover;
        case EntryKind::BodyTrigger: return All;
        // Movers leave out their own group, so two movers make no pair.
        case EntryKind::Mover: return BodySolid | StaticTrigger | BodyTrigger;
    }
    return 0;
}
}  // namespace groups

namespace {

// Poses closer than this are the same: transforms round-trip through floats.
constexpr float kPoseEpsilon = 1e-5f;

// Distances are compared squared to save the root. A quaternion and its negative are the same
// rotation, hence the absolute value; the limit lets through a turn of about a thousandth of a
// radian.
bool samePose(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > kPoseEpsilon * kPoseEpsilon) return false;
    const btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::abs(qa.dot(qb)) > 1.0f - 1e-7f;
}

std::string describe(const Component& c) { return c.typeName() + " on \"" + c.object().path() + "\""; }

}  // namespace

// Builds the Bullet shape for a description whose sizes already include the scale. Kind None gives
// null, which callers treat as a collider without a shape.
std::unique_ptr<btCollisionShape> makeShape(const ShapeDesc& desc) {
    switch (desc.kind) {
        case ShapeDesc::Kind::Box: {
            auto box = std::make_unique<btBoxShape>(toBt(desc.halfExtents));
            // Bullet keeps the margin inside the box; small boxes need a smaller one.
            const float smallest = std::min({desc.halfExtents.x, desc.halfExtents.y, desc.halfExtents.z});
            // A box whose smallest half extent is 0.02 gets a margin of 0.01; from 0.08 upwards it
            // is 0.04.
            box->setMargin(std::min(0.04f, smallest * 0.5f));
            return box;
        }
        case ShapeDesc::Kind::Sphere: return std::make_unique<btSphereShape>(desc.radius);
        case ShapeDesc::Kind::Capsule: {
            // The description's height includes both round caps, while Bullet wants the part
            // between them: height 2 with radius 0.5 leaves 1. Height 1 with that radius leaves 0,
            // and the capsule becomes a sphere.
            const float cylinder = desc.height - 2.0f * desc.radius;
            if (cylinder <= 1e-5f) return std::make_unique<btSphereShape>(desc.radius);
            if (desc.axis == 0) return std::make_unique<btCapsuleShapeX>(desc.radius, cylinder);
            if (desc.axis == 2) return std::make_unique<btCapsuleShapeZ>(desc.radius, cylinder);
            return std::make_unique<btCapsuleShape>(desc.radius, cylinder);
        }
        case ShapeDesc::Kind::None: break;
    }
    return nullptr;
}

// The dynamics world keeps pointers to the dispatcher, broadphase, solver and configuration, so
// these have to outlive it. The dispatcher carries a reference back to this object, which
// nearCallback uses to find its way here.
BulletWorld::BulletWorld(World& w)
    : world(w), dispatcher(&configuration, *this), dynamics(&dispatcher, &broadphase, &solver, &configuration) {
    // Spheres against boxes (balls, heads, wheels of props against walls and volumes) get
    // Bullet's direct test instead of the general convex one.
    m_sphereBox = std::make_unique<btSphereBoxCollisionAlgorithm::CreateFunc>();
    m_boxSphere = std::make_unique<btSphereBoxCollisionAlgorithm::CreateFunc>();
    // The algorithm wants the sphere first; the swapped creator serves pairs that arrive with the
    // box first. The dispatcher stores raw pointers to both creators, so the members must keep
    // them alive.
    m_boxSphere->m_swapped = true;
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, m_sphereBox.get());
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, m_boxSphere.get());
    dispatcher.setNearCallback(&BulletWorld::nearCallback);
    // Moving bodies' broadphase boxes reach ahead along their motion, so a body walking
    // through a crowd of volumes re-files itself in the tree every few steps, not every step.
    broadphase.setVelocityPrediction(1.0f);
    dynamics.setGravity(toBt(gravity));
    // Static objects do not move unless we move them, and then we update them ourselves.
    dynamics.setForceUpdateAllAabbs(false);
}

// Bullet's world holds raw pointers to the objects inside the entries, so they are taken out here,
// before the entries are freed.
BulletWorld::~BulletWorld() {
    // Components unregister as they are destroyed; whatever is left goes quietly.
    for (auto* e : colliderList)
        if (e->object && e->inWorld) dynamics.removeCollisionObject(e->object.get());
    for (auto& v : vehicles) dropVehicle(*v);
    for (auto* b : bodyList)
        if (b->inWorld) dynamics.removeRigidBody(b->body.get());
}

// ---------------------------------------------------------------------------
// Registration

ColliderEntry& BulletWorld::addCollider(Collider& collider) {
    // Adding a collider again returns the entry it already has. A new entry gets its kind, shape
    // and place in the world at the next syncIn, which structureDirty makes resolve every
    // collider.
    auto& slot = colliders[&collider];
    if (!slot) {
        slot = std::make_unique<ColliderEntry>();
        slot->collider = &collider;
        slot->ref = Ref<Collider>(&collider);
        slot->order = collider.sequence();
        colliderList.push_back(slot.get());
    }
    structureDirty = true;
    return *slot;
}

// The order matters: detach takes the collider out of Bullet and its body's shape, erasePairs
// needs the entry's number, and the raw pointer leaves the list before the map frees the entry. An
// unknown collider is ignored.
void BulletWorld::removeCollider(Collider& collider) {
    auto it = colliders.find(&collider);
    if (it == colliders.end()) return;
    ColliderEntry* e = it->second.get();
    detach(*e);
    erasePairs(e->order);
    colliderList.erase(std::find(colliderList.begin(), colliderList.end(), e));
    colliders.erase(it);
}

BodyEntry& BulletWorld::addBody(Rigidbody& rb) {
    auto& slot = bodies[&rb];
    if (!slot) {
        slot = std::make_unique<BodyEntry>();
        slot->rb = &rb;
        slot->ref = Ref<Rigidbody>(&rb);
        slot->order = rb.sequence();
        // The mass, inertia and empty shape are placeholders until rebuildCompound sets the real
        // ones at the next sync. With no motion state, poses are carried by hand in syncBodyPose
        // and writeBack.
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &slot->empty, btVector3(0.1f, 0.1f, 0.1f));
        info.m_friction = 0.6f;
        slot->body = std::make_unique<btRigidBody>(info);
        slot->body->setUserIndex(kUserBody);
        slot->body->setUserPointer(slot.get());
        // Unity-like sleeping: only bodies that have all but stopped fall asleep.
        slot->body->setSleepingThresholds(0.05f, 0.05f);
        // Gyroscopic terms cost a good share of a step and matter little for game bodies.
        slot->body->setFlags(slot->body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        bodyList.push_back(slot.get());
    }
    structureDirty = true;
    return *slot;
}

// Everything that points at the body lets go of it before the map frees it: vehicles, Bullet's
// world, its colliders and the list.
void BulletWorld::removeBody(Rigidbody& rb) {
    auto it = bodies.find(&rb);
    if (it == bodies.end()) return;
    BodyEntry* b = it->second.get();
    for (auto& v : vehicles)
        if (v->body == b) dropVehicle(*v);
    if (b->inWorld) removeBodyFromWorld(*b);
    // Its colliders become static (or join a body above) at the next sync; the compound goes with the body.
    for (auto* e : colliderList) {
        if (e->body != b) continue;
        if (e->object && e->inWorld) dynamics.removeCollisionObject(e->object.get());
        // A trigger's collision object remembers its own body by raw pointer in its ignore list,
        // and that must not outlive the body.
        if (e->object) e->object->setIgnoreCollisionCheck(b->body.get(), false);
        e->inWorld = false;
        e->body = nullptr;
        e->childIndex = -1;
        // Unresolved, the entry is sure to go through resolve at the next sync; with its body
        // cleared above, the detach there does not reach for the freed one.
        e->resolved = false;
    }
    bodyList.erase(std::find(bodyList.begin(), bodyList.end(), b));
    bodies.erase(it);
    structureDirty = true;
}

// Pairs are keyed by the two colliders' sequence numbers, so a pair goes when the number stands on
// either side.
void BulletWorld::erasePairs(std::uint64_t order) {
    auto drop = [order](auto& pairs) {
        pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                                   [order](const auto& p) { return p.key.first == order || p.key.second == order; }),
                    pairs.end());
    };
    drop(triggerPairs);
    drop(collisionPairs);
}

// ---------------------------------------------------------------------------
// Structure: which kind each collider is and which body it belongs to

void BulletWorld::recordChain(ColliderEntry& entry) {
    // Remembers the transforms from the collider up to its root, so that chainChanged can notice a
    // new parent anywhere above it, which may put the collider under another body.
    entry.chain.clear();
    for (const Transform* t = &entry.collider->object().transform(); t; t = t->parent()) entry.chain.push_back(t);
}

// Walks the present parents beside the recorded ones. A shorter chain meets null against a
// recorded link, and a longer one leaves a parent over at the end. Recorded pointers are compared
// here but not followed, so one to a destroyed transform does no harm.
bool BulletWorld::chainChanged(const ColliderEntry& entry) {
    const Transform* t = &entry.collider->object().transform();
    for (const Transform* link : entry.chain) {
        if (t != link) return true;
        t = t->parent();
    }
    return t != nullptr;
}

// Decides the collider's kind and body, and moves it over if either changed. A mover has no body.
// Other colliders take the nearest registered rigidbody, starting at their own object and going
// up: a trigger on a hand below a character's body becomes a BodyTrigger, and a StaticTrigger once
// that body is removed.
void BulletWorld::resolve(ColliderEntry& entry) {
    Collider& c = *entry.collider;
    EntryKind kind;
    BodyEntry* body = nullptr;
    if (c.isMover()) {
        kind = EntryKind::Mover;
    } else {
        for (const Transform* t = &c.object().transform(); t && !body; t = t->parent())
            for (auto* rb : t->object().getComponents<Rigidbody>()) {
                auto found = bodies.find(rb);
                if (found != bodies.end()) {
                    body = found->second.get();
                    break;
                }
            }
        kind = c.IsTrigger ? (body ? EntryKind::BodyTrigger : EntryKind::StaticTrigger)
                           : (body ? EntryKind::BodySolid : EntryKind::StaticSolid);
    }
    if (entry.resolved && kind == entry.kind && body == entry.body) return;
    // Detaching comes before the new values are stored, because detach uses the old kind and body
    // to know which compound to rebuild.
    detach(entry);
    entry.kind = kind;
    entry.body = body;
    entry.resolved = true;
    // Read the pose afresh: relative to a new body, or as a new kind of object.
    entry.seenCentre = glm::vec3(NAN);
    // NaN is unequal to everything, itself included, so the comparisons in syncIn come out as
    // moved.
    entry.seenBodyPosition = glm::vec3(NAN);
    attach(entry);
}

// Takes the collider out of the world and out of its body but keeps its collision object, which
// attach can use again.
void BulletWorld::detach(ColliderEntry& entry) {
    if (entry.object && entry.inWorld) dynamics.removeCollisionObject(entry.object.get());
    entry.inWorld = false;
    if (entry.body) {
        BodyEntry& b = *entry.body;
        // The entry leaves the list before the compound is rebuilt from it, or the rebuild would
        // put its shape straight back.
        b.solids.erase(std::remove(b.solids.begin(), b.solids.end(), &entry), b.solids.end());
        if (entry.object) entry.object->setIgnoreCollisionCheck(b.body.get(), false);
        entry.childIndex = -1;
        entry.body = nullptr;
        // The compound must not keep pointing at this collider's shape, which may go with it.
        if (entry.kind == EntryKind::BodySolid) rebuildCompound(b);
    }
    entry.childIndex = -1;
}

// Puts a resolved collider where its kind belongs. A body's solid is just listed and its compound
// marked for rebuilding; the other kinds enter the world with their own object.
void BulletWorld::attach(ColliderEntry& entry) {
    if (entry.kind == EntryKind::BodySolid) {
        entry.body->solids.push_back(&entry);
        entry.body->compoundDirty = true;
        return;
    }
    // A new or inert collider has no usable shape yet; rebuildShape calls attach again once there
    // is one.
    if (entry.inert || !entry.shape) return;
    if (!entry.object) {
        entry.object = std::make_unique<btCollisionObject>();
        entry.object->setUserIndex(kUserCollider);
        entry.object->setUserPointer(&entry);
    }
    btCollisionObject& o = *entry.object;
    o.setCollisionShape(entry.shape.get());
    o.setWorldTransform(entry.pose);
    // The object may have served as another kind before, so the old kind's flags are cleared
    // first.
    int flags = o.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    switch (entry.kind) {
        case EntryKind::StaticSolid:
            o.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
            o.forceActivationState(ISLAND_SLEEPING);
            break;
        case EntryKind::StaticTrigger:
            o.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            o.forceActivationState(ISLAND_SLEEPING);
            break;
        case EntryKind::BodyTrigger:
            o.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // Bullet skips a pair when neither side is active. Staying awake lets the trigger
            // still be tested against static triggers and sleeping bodies.
            o.forceActivationState(DISABLE_DEACTIVATION);
            // Without this the trigger would meet the solids of the very body it sits on.
            o.setIgnoreCollisionCheck(entry.body->body.get(), true);
            break;
        case EntryKind::Mover:
            o.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            o.forceActivationState(DISABLE_DEACTIVATION);
            break;
        case EntryKind::BodySolid: break;
    }
    dynamics.addCollisionObject(&o, groups::groupOf(entry.kind), groups::maskOf(entry.kind));
    entry.inWorld = true;
}

// The object leaves the world before its old shape is freed by the assignment, and attach brings
// it back with the new one. A description of kind None makes the collider inert and leaves it out.
void BulletWorld::rebuildShape(ColliderEntry& entry, const ShapeDesc& desc) {
    // Colliders with their own collision object only; body colliders are children of the body's compound.
    const bool ok = desc.kind != ShapeDesc::Kind::None;
    if (entry.object && entry.inWorld) {
        dynamics.removeCollisionObject(entry.object.get());
        entry.inWorld = false;
    }
    entry.desc = desc;
    entry.shape = ok ? makeShape(desc) : nullptr;
    entry.inert = !ok;
    if (ok && entry.resolved) attach(entry);
}

// ---------------------------------------------------------------------------
// Bodies

void BulletWorld::addBodyToWorld(BodyEntry& b) {
    dynamics.addRigidBody(b.body.get(), groups::BodySolid, groups::maskOf(EntryKind::BodySolid));
    b.inWorld = true;
    // Adding resets the gravity of bodies that use the world's; set ours again.
    const bool falls = b.gravity && !b.kinematic;
    b.body->setGravity(falls ? toBt(gravity) : btVector3(0, 0, 0));
}

void BulletWorld::removeBodyFromWorld(BodyEntry& b) {
    dynamics.removeRigidBody(b.body.get());
    b.inWorld = false;
}

// Makes the body's shape anew from its solids. It is also the way a new body enters the world: one
// already inside is taken out first, and the body is added at the end either way.
void BulletWorld::rebuildCompound(BodyEntry& b) {
    const bool wasInWorld = b.inWorld;
    if (wasInWorld) removeBodyFromWorld(b);
    auto compound = std::make_unique<btCompoundShape>();
    b.children.clear();
    for (ColliderEntry* e : b.solids) {
        e->childIndex = -1;
        if (e->inert || !e->shape) continue;
        // The index has to match the child's place in the compound, since entryOf uses it to get
        // from a child back to its collider. Inert solids are skipped: with solids A, B and C and
        // B inert, C gets index 1.
        e->childIndex = int(b.children.size());
        compound->addChildShape(e->relative, e->shape.get());
        b.children.push_back(e);
    }
    // One collider at the body's origin: its own shape, so Bullet can use its special
    // pair tests (sphere against box and the like) instead of the compound's general one.
    btCollisionShape* shape = compound.get();
    // A body without usable colliders still needs some shape to be simulated with.
    if (b.children.empty()) shape = &b.empty;
    else if (b.children.size() == 1 && samePose(b.children[0]->relative, btTransform::getIdentity()))
        shape = b.children[0]->shape.get();
    // The body takes the new shape before the next line frees the old compound, which it may still
    // be using.
    b.body->setCollisionShape(shape);
    b.compound = std::move(compound);
    b.compoundDirty = false;
    // A negative mass also makes applyBodyFields treat the kinematic state as changed, so flags,
    // mass and gravity are all set again. The body is outside the world at this point, so that
    // call does not add it itself.
    b.mass = -1.0f;  // the inertia follows the new shape
    applyBodyFields(b);
    addBodyToWorld(b);
}

// Carries the rigidbody's fields over, comparing each with the value last applied so that an
// unchanged body is left alone and can stay asleep.
void BulletWorld::applyBodyFields(BodyEntry& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    float mass = rb.Mass;
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        if (!b.warnedMass)
            Log::warning(describe(rb) + ": mass " + std::to_string(rb.Mass) + " is not positive; using 0.0001");
        // The warning comes once and is armed again when the mass becomes valid.
        b.warnedMass = true;
        mass = 1e-4f;
    } else {
        b.warnedMass = false;
    }
    const bool kinematic = rb.IsKinematic;
    const bool usesGravity = rb.UseGravity;
    const unsigned constraints = static_cast<unsigned>(rb.constraints());
    const bool kinematicChanged = kinematic != b.kinematic || b.mass < 0.0f;
    const bool reAdd = kinematicChanged && b.inWorld;
    // Bullet files a body by its flags at the moment it is added, so one that turns kinematic or
    // dynamic has to leave and come back in.
    if (reAdd) removeBodyFromWorld(b);

    if (kinematicChanged) {
        int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (kinematic) {
            body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            body.forceActivationState(DISABLE_DEACTIVATION);
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        } else {
            body.setCollisionFlags(flags);
            body.forceActivationState(ACTIVE_TAG);
            body.setDeactivationTime(0);
        }
    }
    if (kinematicChanged || mass != b.mass) {
        if (kinematic) {
            // Mass zero means infinitely heavy to Bullet, so contacts cannot push a kinematic
            // body. The component's own mass is still remembered below, or this block would run at
            // every sync.
            body.setMassProps(0.0f, btVector3(0, 0, 0));
        } else {
            btVector3 inertia(0, 0, 0);
            if (b.children.empty()) {
                // The formula is 0.4 times mass times radius squared: mass 10 with radius 0.5
                // gives 1.
                const float i = 0.4f * mass * 0.25f;  // a solid ball of half a metre
                inertia = btVector3(i, i, i);
            } else {
                body.getCollisionShape()->calculateLocalInertia(mass, inertia);
            }
            body.setMassProps(mass, inertia);
        }
        // preStep reads the inertia in world space for angular impulses before the step runs, so
        // it is brought up to date here.
        body.updateInertiaTensor();
        b.mass = mass;
    }
    // The flag stops Bullet from giving the body the world's gravity by itself. A kinematic body
    // gets zero gravity whatever its field says.
    if (kinematicChanged || usesGravity != b.gravity) {
        b.gravity = usesGravity;
        if (usesGravity) body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        else body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(usesGravity && !kinematic ? toBt(gravity) : btVector3(0, 0, 0));
    }
    b.kinematic = kinematic;
    if (constraints != b.constraints) {
        // A factor of 0 locks an axis and 1 leaves it free: freezing position on Y alone gives (1,
        // 0, 1).
        auto freeAxis = [constraints](RigidbodyConstraints axis) {
            return (constraints & static_cast<unsigned>(axis)) ? 0.0f : 1.0f;
        };
        const btVector3 linear(freeAxis(RigidbodyConstraints::FreezePositionX),
                               freeAxis(RigidbodyConstraints::FreezePositionY),
                               freeAxis(RigidbodyConstraints::FreezePositionZ));
        const btVector3 angular(freeAxis(RigidbodyConstraints::FreezeRotationX),
                                freeAxis(RigidbodyConstraints::FreezeRotationY),
                                freeAxis(RigidbodyConstraints::FreezeRotationZ));
        body.setLinearFactor(linear);
        body.setAngularFactor(angular);
        // The factors act on forces and impulses, not on speed the body already has, so motion
        // along a newly frozen axis is taken out here.
        body.setLinearVelocity(body.getLinearVelocity() * linear);
        body.setAngularVelocity(body.getAngularVelocity() * angular);
        b.constraints = constraints;
        // A sleeping body would otherwise not notice that an axis was freed.
        body.activate(true);
    }
    if (reAdd) addBodyToWorld(b);
}

// Takes the transform's pose into Bullet. A kinematic body follows it at each call; a dynamic one
// follows only when the transform differs from the pose last written, because otherwise the
// simulation owns the pose.
void BulletWorld::syncBodyPose(BodyEntry& b) {
    Transform& t = b.rb->object().transform();
    const glm::vec3 p = t.position();
    const glm::quat q = t.rotation();
    if (!finite(p) || !finite(q)) {
        if (!b.warnedPose) Log::warning(describe(*b.rb) + ": its transform is not finite; the body keeps its last pose");
        b.warnedPose = true;
        return;
    }
    b.warnedPose = false;
    const btTransform pose(toBt(q), toBt(p));
    if (b.kinematic) {
        b.body->setWorldTransform(pose);
        b.writtenPosition = p;
        b.writtenRotation = q;
        b.written = true;
        return;
    }
    // Measured against what writeBack recorded: a difference of 0.000005 passes as float noise,
    // while one of 0.01 is a deliberate move.
    const bool moved = !b.written || glm::length(p - b.writtenPosition) > kPoseEpsilon ||
                       std::abs(glm::dot(q, b.writtenRotation)) < 1.0f - 1e-7f;
    if (!moved) return;
    // Game code put the body somewhere: it goes there, keeping its velocity.
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.body->activate(true);
    // The broadphase box follows at once, so that queries made before the next step find the body
    // in its new place.
    if (b.inWorld) dynamics.updateSingleAabb(b.body.get());
    b.writtenPosition = p;
    b.writtenRotation = q;
    b.written = true;
}

// ---------------------------------------------------------------------------
// Sync

bool BulletWorld::worldPose(const Collider& collider, glm::vec3& centre, glm::quat& rotation, glm::vec3& scale) {
    // Gives the collider's centre, rotation and scale in the world. The outputs are written even
    // when the result is false, so the caller must check it before using them.
    const Transform& t = collider.object().transform();
    if (!t.parent()) {
        // A root object: no matrices needed.
        rotation = t.localRotation();
        scale = t.localScale();
        // The centre is scaled first and turned after: Centre (0, 1, 0) at scale 2 on an unturned
        // object at height 3 lands at height 5.
        centre = t.localPosition() + rotation * (collider.Centre * scale);
    } else {
        centre = t.transformPoint(collider.Centre);
        rotation = t.rotation();
        scale = t.lossyScale();
    }
    // Movers stay upright whatever their object's rotation, but their centre above has still been
    // turned with it.
    if (collider.isMover()) rotation = glm::quat(1, 0, 0, 0);
    return finite(centre) && finite(rotation) && finite(scale);
}

// Works in passes that build on each other: kinds and bodies first, since a solid's offset depends
// on its body; then body fields; then shapes and poses; last the compounds and body poses, once
// the changes to their children are known.
void BulletWorld::syncIn() {
    lastSyncFrame = world.time().frameCount();
    for (ColliderEntry* e : colliderList) {
        // Catches IsTrigger being switched at run time by comparing it with the kind the entry was
        // resolved to. Movers are left out because the field does not affect their kind.
        const bool triggerChanged = e->resolved && !e->collider->isMover() && e->collider->IsTrigger != isTrigger(*e);
        if (structureDirty || !e->resolved || triggerChanged || chainChanged(*e)) {
            recordChain(*e);
            resolve(*e);
        }
    }
    structureDirty = false;

    for (BodyEntry* b : bodyList) applyBodyFields(*b);

    for (ColliderEntry* e : colliderList) {
        glm::vec3 centre, scale;
        glm::quat rotation;
        if (!worldPose(*e->collider, centre, rotation, scale)) {
            if (!e->warnedPose)
                Log::warning(describe(*e->collider) + ": its transform is not finite; the collider keeps its last pose");
            e->warnedPose = true;
            continue;
        }
        e->warnedPose = false;
        ShapeDesc desc;
        const bool ok = e->collider->describeShape(scale, desc);
        if (!ok && !e->warnedDegenerate) {
            Log::warning(describe(*e->collider) + ": the " + e->collider->shapeName() +
                         " has a zero, negative or non-finite size; it takes no part in physics until that is fixed");
            e->warnedDegenerate = true;
        }
        if (ok) e->warnedDegenerate = false;
        // In a settled entry ok and inert are opposites, so equal values mean it has just changed
        // sides: a valid box scaled to zero has both false and counts as changed.
        const bool shapeChanged = ok == e->inert || (ok && desc != e->desc);
        const bool moved = centre != e->seenCentre || rotation != e->seenRotation;
        e->seenCentre = centre;
        e->seenRotation = rotation;
        e->seenScale = scale;

        if (e->kind == EntryKind::BodySolid) {
            const Transform& bt = e->body->rb->object().transform();
            const bool onBodyObject = &e->collider->object() == &e->body->rb->object();
            if (onBodyObject) {
                // On the body's own object the offset is just the scaled centre.
                e->pose = btTransform(toBt(rotation), toBt(centre));
                // The offset does not depend on where the object stands, so a body moving about
                // does not rebuild its compound: Centre (0, 1, 0) at scale 2 stays (0, 2, 0).
                const btTransform relative(btQuaternion::getIdentity(), toBt(e->collider->Centre * scale));
                if (!samePose(relative, e->relative)) {
                    e->relative = relative;
                    e->body->compoundDirty = true;
                }
            }
            const glm::vec3 bodyPosition = onBodyObject ? centre : bt.position();
            const glm::quat bodyRotation = onBodyObject ? rotation : bt.rotation();
            const bool bodyMoved = bodyPosition != e->seenBodyPosition || bodyRotation != e->seenBodyRotation;
            e->seenBodyPosition = bodyPosition;
            e->seenBodyRotation = bodyRotation;
            if (!onBodyObject && (moved || bodyMoved)) {
                const btTransform pose(toBt(rotation), toBt(centre));
                // The collider's pose as seen from the body: a body at x 5 and a collider at x 7,
                // both unturned, give an offset of 2. When the two move together the offset stays
                // the same and the compound is kept.
                const btTransform relative = btTransform(toBt(bodyRotation), toBt(bodyPosition)).inverse() * pose;
                e->pose = pose;
                if (!samePose(relative, e->relative)) {
                    e->relative = relative;
                    e->body->compoundDirty = true;
                }
            }
            if (shapeChanged) {
                auto old = std::move(e->shape);  // the compound refers to it until rebuilt
                e->desc = desc;
                e->shape = ok ? makeShape(desc) : nullptr;
                e->inert = !ok;
                // This cannot wait for the last pass, because the old shape is freed at the end of
                // this block.
                rebuildCompound(*e->body);
            }
            continue;
        }
        if (moved) {
            e->pose = btTransform(toBt(rotation), toBt(centre));
            // With a changed shape, rebuildShape below attaches the object again at e->pose, which
            // is why the pose is stored first.
            if (!shapeChanged && e->object) {
                e->object->setWorldTransform(e->pose);
                if (e->inWorld) dynamics.updateSingleAabb(e->object.get());
            }
        }
        if (shapeChanged) rebuildShape(*e, ok ? desc : ShapeDesc{});
    }

    for (BodyEntry* b : bodyList) {
        // The rebuild comes before the pose, so that the broadphase box syncBodyPose updates is
        // measured from the new shape. New bodies are not in the world yet and enter it here.
        if (b->compoundDirty || !b->inWorld) rebuildCompound(*b);
        syncBodyPose(*b);
    }
}

// Carries the simulated poses to the transforms and records them, which is how syncBodyPose later
// tells the simulation's moves from the game's. Kinematic bodies are skipped, as their transforms
// lead.
void BulletWorld::writeBack() {
    for (BodyEntry* b : bodyList) {
        if (b->kinematic || !b->inWorld) continue;
        const btTransform& pose = b->body->getWorldTransform();
        glm::vec3 p = toGlm(pose.getOrigin());
        glm::quat q = toGlm(pose.getRotation());
        if (!finite(p) || !finite(q)) {
            // A blown-up simulation: put the body back where it last was, at rest.
            Log::warning(describe(*b->rb) + ": the simulation lost it; it is put back at rest");
            const btTransform back(toBt(b->writtenRotation), toBt(b->writtenPosition));
            b->body->setWorldTransform(back);
            b->body->setInterpolationWorldTransform(back);
            b->body->setLinearVelocity(btVector3(0, 0, 0));
            b->body->setAngularVelocity(btVector3(0, 0, 0));
            continue;
        }
        // The recorded pose stays as it was when the change is this small, so slow drift adds up
        // and is not lost: at 0.000004 a step, the third step passes the limit and is written.
        if (glm::length(p - b->writtenPosition) <= kPoseEpsilon && std::abs(glm::dot(q, b->writtenRotation)) >= 1.0f - 1e-7f)
            continue;
        Transform& t = b->rb->object().transform();
        t.setPosition(p);
        t.setRotation(q);
        // What the transform reads back, so that the next sync does not take float noise for a teleport.
        b->writtenPosition = t.position();
        b->writtenRotation = t.rotation();
        b->written = true;
    }
}

// Applies drag and what was gathered on each rigidbody since the last call, to be done before the
// world steps.
void BulletWorld::preStep(float dt) {
    for (BodyEntry* b : bodyList) {
        Rigidbody& rb = *b->rb;
        Rigidbody::Pending pending = rb.pending();
        // Cleared before the kinematic check, so forces given to a kinematic body are dropped and
        // do not burst out when it turns dynamic.
        rb.pending() = {};
        b->velocityBeforeStep = toGlm(b->body->getLinearVelocity());
        if (b->kinematic || !b->inWorld) continue;
        btRigidBody& body = *b->body;
        btVector3 v = body.getLinearVelocity();
        btVector3 w = body.getAngularVelocity();
        // Drag as velocity lost per second; Bullet's own damping is clamped and shaped differently.
        if (rb.Drag > 0.0f && std::isfinite(rb.Drag)) v *= 1.0f / (1.0f + rb.Drag * dt);
        // Dividing can slow a body but not reverse it: drag 5 over 0.02 seconds keeps 1 / 1.1,
        // about 91 percent, and a huge drag merely nears zero.
        if (rb.AngularDrag > 0.0f && std::isfinite(rb.AngularDrag)) w *= 1.0f / (1.0f + rb.AngularDrag * dt);
        if (pending.any) {
            const btVector3 linear = body.getLinearFactor();
            const btVector3 angular = body.getAngularFactor();
            // Forces are left for Bullet to spread over the step, while impulses and velocity
            // changes act on the velocity now. An impulse of 10 on mass 2 adds 5; a velocity
            // change of 5 adds 5 at any mass.
            body.applyCentralForce(toBt(pending.force));
            body.applyTorque(toBt(pending.torque));
            v += toBt(pending.impulse) * body.getInvMass() * linear + toBt(pending.velocityChange) * linear;
            w += (body.getInvInertiaTensorWorld() * toBt(pending.angularImpulse)) * angular +
                 toBt(pending.angularVelocityChange) * angular;
            body.activate(true);
        }
        body.setLinearVelocity(v * body.getLinearFactor());
        body.setAngularVelocity(w * body.getAngularFactor());
        // Recorded again because drag and impulses have changed it; forces and contacts have not
        // acted yet.
        b->velocityBeforeStep = toGlm(body.getLinearVelocity());
    }
}

// ---------------------------------------------------------------------------
// Lookups

// ---------------------------------------------------------------------------
// Trigger pairs

namespace {

// One convex part of an object. The child is its index in the compound, or -1 when the object has
// a single shape of its own, as entryOf expects.
struct Leaf {
    const btCollisionShape* shape;
    btTransform pose;
    int child;
};

// The convex shapes an object is made of, at their world poses; false when there are too many.
bool leavesOf(const btCollisionObject& o, Leaf (&out)[8], int& count) {
    const btCollisionShape* shape = o.getCollisionShape();
    if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
        out[0] = {shape, o.getWorldTransform(), -1};
        count = 1;
        return true;
    }
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    count = compound->getNumChildShapes();
    // The caller's arrays hold eight; nothing has been written to them when this gives up.
    if (count > 8) return false;
    for (int i = 0; i < count; ++i)
        out[i] = {compound->getChildShape(i), o.getWorldTransform() * compound->getChildTransform(i), i};
    return true;
}

// The user index is checked before the cast, because a body's user pointer leads to a BodyEntry.
bool isTriggerObject(const btCollisionObject* o) {
    if (o->getUserIndex() != kUserCollider) return false;
    return BulletWorld::isTrigger(*static_cast<const ColliderEntry*>(o->getUserPointer()));
}

}  // namespace

// Bullet calls this for each pair whose broadphase boxes overlap. In Direct mode trigger pairs are
// settled by testTriggerPair, and those it declines go on to Bullet. In BulletFresh mode the
// stored algorithm of a trigger pair is dropped first, so its contacts are searched anew.
void BulletWorld::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    BulletWorld& self = static_cast<TriggerAwareDispatcher&>(dispatcher).owner;
    using Test = PhysicsSystem::TriggerPairTest;
    if (self.triggerPairTest == Test::Direct && self.testTriggerPair(pair)) return;
    if (self.triggerPairTest == Test::BulletFresh) {
        const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (isTriggerObject(o0) || isTriggerObject(o1)) self.dropAlgorithm(pair);
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// True means the pair is settled, whether or not anything overlaps; false leaves it to Bullet.
// Overlaps found are added to directOverlaps as pairs of collider entries.
bool BulletWorld::testTriggerPair(btBroadphasePair& pair) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!isTriggerObject(o0) && !isTriggerObject(o1)) return false;
    if (!dispatcher.needsCollision(o0, o1)) return false;
    Leaf l0[8], l1[8];
    int n0 = 0, n1 = 0;
    if (!leavesOf(*o0, l0, n0) || !leavesOf(*o1, l1, n1)) return false;
    // All combinations are checked before the first test, so a pair handed on to Bullet has left
    // no overlaps behind here.
    for (int i = 0; i < n0; ++i)
        for (int j = 0; j < n1; ++j)
            if (!trigger_overlap::supported(*l0[i].shape, *l1[j].shape)) return false;
    // Settled here from now on: a contact search Bullet kept for this pair would only go stale.
    dropAlgorithm(pair);
    // Each part is tested against each, so a body with three colliders inside one trigger box
    // gives three overlaps, one per collider.
    for (int i = 0; i < n0; ++i)
        for (int j = 0; j < n1; ++j) {
            if (trigger_overlap::test(*l0[i].shape, l0[i].pose, *l1[j].shape, l1[j].pose) !=
                trigger_overlap::Result::Overlap)
                continue;
            ColliderEntry* e0 = entryOf(o0, l0[i].child);
            ColliderEntry* e1 = entryOf(o1, l1[j].child);
            if (e0 && e1) directOverlaps.emplace_back(e0, e1);
        }
    return true;
}

// The algorithm lives in memory the dispatcher manages, so it is destroyed by hand and then given
// back. The null pointer makes Bullet create a new one if it handles the pair later.
void BulletWorld::dropAlgorithm(btBroadphasePair& pair) {
    if (!pair.m_algorithm) return;
    pair.m_algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
    pair.m_algorithm = nullptr;
}

// Finds the collider behind a Bullet object. For a body the child index picks it; without a valid
// index the answer is clear only if the body has a single child, and otherwise it is null.
ColliderEntry* BulletWorld::entryOf(const btCollisionObject* object, int childIndex) const {
    if (!object) return nullptr;
    if (object->getUserIndex() == kUserCollider) return static_cast<ColliderEntry*>(object->getUserPointer());
    if (object->getUserIndex() == kUserBody) {
        const auto* b = static_cast<const BodyEntry*>(object->getUserPointer());
        if (childIndex >= 0 && childIndex < int(b->children.size())) return b->children[childIndex];
        return b->children.size() == 1 ? b->children[0] : nullptr;
    }
    return nullptr;
}

// A body always counts as solid, since trigger colliders stay out of its compound and have objects
// of their own.
bool BulletWorld::isSolidForQueries(const btCollisionObject* object) const {
    if (!object) return false;
    if (object->getUserIndex() == kUserBody) return true;
    if (object->getUserIndex() != kUserCollider) return false;
    const auto* e = static_cast<const ColliderEntry*>(object->getUserPointer());
    return !isTrigger(*e);
}

// The point is taken into the collider's own space, where the description's sizes, already scaled,
// apply directly. A point exactly on the surface counts as inside.
bool BulletWorld::contains(const ColliderEntry& e, const btVector3& point) {
    const btVector3 local = e.pose.invXform(point);
    switch (e.desc.kind) {
        case ShapeDesc::Kind::Box:
            return std::abs(local.x()) <= e.desc.halfExtents.x && std::abs(local.y()) <= e.desc.halfExtents.y &&
                   std::abs(local.z()) <= e.desc.halfExtents.z;
        case ShapeDesc::Kind::Sphere: return local.length2() <= e.desc.radius * e.desc.radius;
        case ShapeDesc::Kind::Capsule: {
            const float half = std::max(0.0f, e.desc.height * 0.5f - e.desc.radius);
            btVector3 onAxis(0, 0, 0);
            // The nearest point on the capsule's inner segment. With height 2 and radius 0.5 the
            // segment reaches 0.5 each way: a point 0.9 along the axis is 0.4 from its end and
            // inside, one at 1.1 is 0.6 away and outside.
            onAxis[e.desc.axis] = std::clamp(float(local[e.desc.axis]), -half, half);
            return (local - onAxis).length2() <= e.desc.radius * e.desc.radius;
        }
        case ShapeDesc::Kind::None: break;
    }
    return false;
}

}  // namespace engine
