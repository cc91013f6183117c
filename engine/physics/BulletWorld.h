#pragma once
// The Bullet side of PhysicsSystem. Private to engine/physics: only the .cpp
// files of this folder include it, so Bullet never leaks into other modules.

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <glm/glm.hpp>
#include <glm/ext/quaternion_float.hpp>

#include "engine/core/Handle.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

class BoxCollider2D;
class CharacterMover;
class World;

inline btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat toGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

enum class EntryKind { StaticSolid, BodySolid, StaticTrigger, BodyTrigger, Mover };

// Broadphase groups; the masks below let Bullet pair only what can matter:
// solid contacts that need a response, and trigger overlaps that the
// rigid-body-or-mover rule lets through.
namespace groups {
constexpr int StaticSolid = 1 << 6;
constexpr int BodySolid = 1 << 7;
constexpr int StaticTrigger = 1 << 8;
constexpr int BodyTrigger = 1 << 9;
constexpr int Mover = 1 << 10;
constexpr int All = StaticSolid | BodySolid | StaticTrigger | BodyTrigger | Mover;
int groupOf(EntryKind kind);
int maskOf(EntryKind kind);
}  // namespace groups

// What a btCollisionObject's user index says its user pointer is.
constexpr int kUserCollider = 1;
constexpr int kUserBody = 2;

struct BodyEntry;

struct ColliderEntry {
    Collider* collider = nullptr;
    Ref<Collider> ref;
    std::uint64_t order = 0;  // the collider's creation sequence: a stable sort key
    EntryKind kind = EntryKind::StaticSolid;
    BodyEntry* body = nullptr;  // BodySolid and BodyTrigger
    bool resolved = false;

    ShapeDesc desc;
    bool inert = true;  // a degenerate shape: no Bullet object
    bool warnedDegenerate = false;
    bool warnedPose = false;
    std::unique_ptr<btCollisionShape> shape;
    // Its own collision object; BodySolid colliders are children of the body's compound instead.
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    int childIndex = -1;  // BodySolid: its place in the body's compound

    std::vector<const Transform*> chain;  // the transforms from its object to the root, to notice reparenting
    // The transform as last read, to skip the work for colliders that did not move.
    glm::vec3 seenCentre{NAN};
    glm::quat seenRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 seenScale{NAN};
    glm::vec3 seenBodyPosition{NAN};
    glm::quat seenBodyRotation{1.0f, 0.0f, 0.0f, 0.0f};
    btTransform pose = btTransform::getIdentity();  // world pose of the shape's centre as Bullet has it
    btTransform relative = btTransform::getIdentity();  // BodySolid: pose relative to the body
};

struct BodyEntry {
    Rigidbody* rb = nullptr;
    Ref<Rigidbody> ref;
    std::uint64_t order = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::vector<ColliderEntry*> solids;    // every solid collider that belongs to it
    std::vector<ColliderEntry*> children;  // the compound's children in order (null once removed)
    bool compoundDirty = true;
    bool inWorld = false;

    // What Bullet was last given, to notice changed fields.
    float mass = -1.0f;
    bool kinematic = false;
    bool gravity = true;
    unsigned constraints = ~0u;
    bool warnedMass = false;
    bool warnedPose = false;

    // The pose last written back to the transform (dynamic) or taken from it (kinematic).
    glm::vec3 writtenPosition{0.0f};
    glm::quat writtenRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool written = false;
    glm::vec3 velocityBeforeStep{0.0f};  // what a collision found in this step met
};

class BoxCollider2D;
class VehicleBody;

// The raycast vehicle of a VehicleBody, made once its Rigidbody is in the world.
struct VehicleEntry {
    VehicleBody* component = nullptr;
    BodyEntry* body = nullptr;
    std::unique_ptr<btVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    bool warnedNoBody = false;
};

using PairKey = std::pair<std::uint64_t, std::uint64_t>;

// A pair of colliders, keyed by their creation sequence (lower first). The
// pair lists below are vectors kept sorted by key and reused step after step,
// so a steady step neither allocates nor walks tree nodes.
struct PairRecord {
    PairKey key;
    Ref<Collider> a, b;
};

// One solid contact point of this step: its pair, the order Bullet reported
// it in (kept within the pair), and the point, normal (from b to a) and separation.
struct TouchPoint {
    PairKey key;
    std::uint32_t sequence = 0;
    Ref<Collider> a, b;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float separation = 0.0f;
};

struct RectPair {
    PairKey key;
    Ref<BoxCollider2D> a, b;
};

class BulletWorld;

// Bullet's dispatcher that knows its world, so trigger pairs can take the direct tests.
class TriggerAwareDispatcher final : public btCollisionDispatcher {
public:
    TriggerAwareDispatcher(btCollisionConfiguration* configuration, BulletWorld& world)
        : btCollisionDispatcher(configuration), owner(world) {}
    BulletWorld& owner;
};

class BulletWorld {
public:
    explicit BulletWorld(World& world);
    ~BulletWorld();

    World& world;
    btDefaultCollisionConfiguration configuration;
    TriggerAwareDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics;

    std::unordered_map<const Collider*, std::unique_ptr<ColliderEntry>> colliders;
    std::vector<ColliderEntry*> colliderList;  // registration order
    std::unordered_map<const Rigidbody*, std::unique_ptr<BodyEntry>> bodies;
    std::vector<BodyEntry*> bodyList;
    std::vector<Ref<BoxCollider2D>> rects;
    std::vector<std::unique_ptr<VehicleEntry>> vehicles;

    // Trigger pairs whose shapes have a direct overlap test skip Bullet's
    // contact search; the overlaps of the last step, one per pair of colliders.
    PhysicsSystem::TriggerPairTest triggerPairTest = PhysicsSystem::TriggerPairTest::Direct;
    std::vector<std::pair<ColliderEntry*, ColliderEntry*>> directOverlaps;

    std::vector<PairRecord> triggerPairs;        // overlapping now, sorted by key
    std::vector<PairRecord> collisionPairs;      // touching now, sorted by key
    std::vector<TouchPoint> touchingThisStep;    // solid contact points of this step, by key then sequence
    std::vector<RectPair> rectPairs;             // interface rectangles overlapping now, sorted by key
    // Working lists of the dispatch, kept for their capacity.
    std::vector<PairRecord> scratchCurrent, scratchTouchingPairs, scratchExits, scratchEnters, scratchStays;
    std::vector<std::pair<PairRecord, bool>> scratchCollisionEvents;  // record, entering
    std::vector<RectPair> scratchRects, scratchBegan;

    bool structureDirty = true;
    std::uint64_t lastSyncFrame = ~std::uint64_t(0);
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};

    // Registration.
    ColliderEntry& addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    BodyEntry& addBody(Rigidbody& body);
    void removeBody(Rigidbody& body);
    VehicleEntry& addVehicle(VehicleBody& vehicle);
    void removeVehicle(VehicleBody& vehicle);
    // Makes, refreshes or drops the raycast vehicles and gives them their controls.
    void prepareVehicles();

    // Transforms and fields into Bullet.
    void syncIn();
    // Drag, constraints and pending forces, just before a fixed step of `dt`.
    void preStep(float dt);
    // Simulated bodies back into their transforms.
    void writeBack();

    // Which collider a manifold side or a query hit is, null for none of ours.
    ColliderEntry* entryOf(const btCollisionObject* object, int childIndex) const;
    static bool isTrigger(const ColliderEntry& e) {
        return e.kind == EntryKind::StaticTrigger || e.kind == EntryKind::BodyTrigger;
    }
    // Solid things rays and movers run into.
    bool isSolidForQueries(const btCollisionObject* object) const;
    // True when the point lies inside the collider's shape.
    static bool contains(const ColliderEntry& entry, const btVector3& point);

    // The world position of a collider's centre, its rotation and scale, from the transforms.
    static bool worldPose(const Collider& collider, glm::vec3& centre, glm::quat& rotation, glm::vec3& scale);

private:
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
    // True when the pair was a trigger pair that the direct tests settled.
    bool testTriggerPair(btBroadphasePair& pair);
    void dropAlgorithm(btBroadphasePair& pair);
    std::unique_ptr<btCollisionAlgorithmCreateFunc> m_sphereBox, m_boxSphere;
    void resolve(ColliderEntry& entry);
    void detach(ColliderEntry& entry);
    void attach(ColliderEntry& entry);
    void rebuildShape(ColliderEntry& entry, const ShapeDesc& desc);
    void rebuildCompound(BodyEntry& body);
    void applyBodyFields(BodyEntry& body);
    void addBodyToWorld(BodyEntry& body);
    void removeBodyFromWorld(BodyEntry& body);
    void syncBodyPose(BodyEntry& body);
    void erasePairs(std::uint64_t order);
    void dropVehicle(VehicleEntry& vehicle);
    static bool chainChanged(const ColliderEntry& entry);
    static void recordChain(ColliderEntry& entry);
};

std::unique_ptr<btCollisionShape> makeShape(const ShapeDesc& desc);

}  // namespace engine
