/*
 * Runs the physics step and turns its contacts into component callbacks. fixedStep syncs
 * transforms into Bullet, steps it, writes the results back, then dispatches trigger, collision
 * and rectangle events in that order. Each dispatcher compares this step's sorted pair list with
 * the one kept in BulletWorld from the step before, and swaps the lists before calling out, so
 * that callbacks which disable colliders edit the live list. Ray queries sync on demand and share
 * the same entries, which the add and remove methods create and drop.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/CharacterMover.h"

namespace engine {

namespace {

// Runs during static initialisation, handing over a factory that builds a PhysicsSystem for the
// World it is given.
const bool registered = registerSystem(PhysicsSystem::kOrder, [](World& w) -> std::unique_ptr<EngineSystem> {
    return std::make_unique<PhysicsSystem>(w);
});

// Solid contacts this close count as touching (resting contacts hover around zero).
constexpr float kTouching = 0.01f;

// Puts the smaller order first so that a pair has one key whichever side Bullet names first:
// orders 7 and 3 give {3, 7}, as do 3 and 7.
PairKey keyOf(const ColliderEntry& a, const ColliderEntry& b) {
    return a.order < b.order ? PairKey{a.order, b.order} : PairKey{b.order, a.order};
}

bool hasBodyOrMover(const ColliderEntry& e) { return e.body || e.kind == EntryKind::Mover; }
// A kinematic body does not count here, though it does count as a body in hasBodyOrMover.
bool isDynamicBody(const ColliderEntry& e) { return e.body && !e.body->kinematic; }

// The velocity a side had going into the step: a collision reports the impact, not the bounce.
glm::vec3 velocityOf(const Collider& c) {
    // The cast holds only while isMover() returns true for CharacterMover alone; another class
    // overriding it would break this line.
    if (c.isMover()) return static_cast<const CharacterMover&>(c).velocity();
    if (const ColliderEntry* e = c.physicsEntry(); e && e->body) return e->body->velocityBeforeStep;
    return glm::vec3(0.0f);
}

// The objects whose components hear about a collider: its own and, when
// different, the one of the body it moves with.
int listeners(Collider& c, Object* (&out)[2]) {
    // Fills out[1] only when it returns 2, so callers must read no further than the returned
    // count. A collider on a child of its body's object reaches both objects; one on the body's
    // own object is told once.
    out[0] = &c.object();
    Rigidbody* rb = c.attachedRigidbody();
    if (rb && &rb->object() != &c.object()) {
        out[1] = &rb->object();
        return 2;
    }
    return 1;
}

// Calls one hook on the active components of an object, through World::guarded. Activity is tested
// again for each component because an earlier callback may have switched a later one off.
template <class Event, class Send>
void sendToObject(World& world, Object& target, const char* hook, const Event& event, Send send) {
    // An index loop: callbacks may add components; nothing is freed before the end of the frame.
    for (std::size_t i = 0; i < target.components().size(); ++i) {
        // The pointer is fetched afresh on each pass, since a component added by a callback can
        // reallocate the list.
        Component* c = target.components()[i].get();
        if (!c->isActiveAndEnabled()) continue;
        world.guarded(c, hook, [&] { send(*c, event); });
        // A callback that deactivates the object ends delivery to its remaining components.
        if (!target.activeInHierarchy()) return;
    }
}

// Tests the handle, the registration and the object's activity together, because a callback can
// undo any of them between two deliveries.
bool registeredAndActive(const Ref<Collider>& ref) {
    Collider* c = ref.get();
    return c && c->physicsEntry() && c->object().activeInHierarchy();
}

}  // namespace

PhysicsSystem::PhysicsSystem(World& world) : m_world(world), m_bullet(std::make_unique<BulletWorld>(world)) {}

PhysicsSystem::~PhysicsSystem() = default;

std::size_t PhysicsSystem::colliderCount() const { return m_bullet->colliderList.size(); }
std::size_t PhysicsSystem::triggerOverlapCount() const { return m_bullet->triggerPairs.size(); }
void PhysicsSystem::setTriggerPairTest(TriggerPairTest test) { m_bullet->triggerPairTest = test; }

void PhysicsSystem::setGravity(const glm::vec3& gravity) {
    // A refused value leaves both the stored gravity and Bullet's unchanged.
    if (!finite(gravity)) {
        Log::warning("physics: a non-finite gravity is refused");
        return;
    }
    m_gravity = gravity;
    m_bullet->gravity = gravity;
    m_bullet->dynamics.setGravity(toBt(gravity));
    // Bullet keeps a gravity for each body, so changing the world's value alone would not reach
    // existing ones. Kinematic bodies and those with gravity turned off get zero.
    for (BodyEntry* b : m_bullet->bodyList) {
        b->body->setGravity(b->gravity && !b->kinematic ? toBt(gravity) : btVector3(0, 0, 0));
        // Wakes sleeping bodies; a body at rest would otherwise ignore the new gravity until
        // something touched it.
        b->body->activate(true);
    }
}

// ---------------------------------------------------------------------------
// Registration

void PhysicsSystem::add(Collider& collider) {
    // A non-null entry also serves as the mark of being registered, which event delivery and
    // attachedRigidbody rely on.
    collider.m_entry = &m_bullet->addCollider(collider);
}

void PhysicsSystem::remove(Collider& collider) {
    // Its overlaps end here without exit events.
    m_bullet->removeCollider(collider);
    // Cleared after removeCollider, so that pending events in the current dispatch see the
    // collider as unregistered and skip it.
    collider.m_entry = nullptr;
}

void PhysicsSystem::add(Rigidbody& body) {
    // The velocities held in the component go into the new Bullet body, so a body that was
    // disabled while moving carries on at the speed that remove saved.
    BodyEntry& entry = m_bullet->addBody(body);
    body.m_entry = &entry;
    entry.body->setLinearVelocity(toBt(body.m_velocity));
    entry.body->setAngularVelocity(toBt(body.m_angularVelocity));
}

void PhysicsSystem::remove(Rigidbody& body) {
    // Velocities must be read before removeBody, while the entry is still there. A body without an
    // entry keeps the values it already has.
    if (body.m_entry) {
        body.m_velocity = toGlm(body.m_entry->body->getLinearVelocity());
        body.m_angularVelocity = toGlm(body.m_entry->body->getAngularVelocity());
    }
    // The colliders that moved with it become static (or join a body above) at the next sync.
    m_bullet->removeBody(body);
    body.m_entry = nullptr;
}

void PhysicsSystem::add(BoxCollider2D& rect) {
    // Adding the same rectangle twice leaves a single element, so it cannot be paired with itself
    // in dispatchRectEvents.
    Ref<BoxCollider2D> ref(&rect);
    auto& rects = m_bullet->rects;
    if (std::find(rects.begin(), rects.end(), ref) == rects.end()) rects.push_back(ref);
}

void PhysicsSystem::remove(BoxCollider2D& rect) {
    Ref<BoxCollider2D> ref(&rect);
    auto& rects = m_bullet->rects;
    rects.erase(std::remove(rects.begin(), rects.end(), ref), rects.end());
    // Dropping the rectangle's pairs along with it means that, if it returns while still
    // overlapping, the pair counts as new and onCollisionEnter2D fires again.
    const std::uint64_t order = rect.sequence();
    auto& pairs = m_bullet->rectPairs;
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                               [order](const RectPair& p) { return p.key.first == order || p.key.second == order; }),
                pairs.end());
}

// Several queries in one frame share a sync. A transform moved after that sync is not seen by
// later queries in the frame unless the structure is dirty too.
void PhysicsSystem::syncIfStale() {
    if (m_bullet->structureDirty || m_bullet->lastSyncFrame != m_world.time().frameCount()) m_bullet->syncIn();
}

// ---------------------------------------------------------------------------
// The fixed step

void PhysicsSystem::fixedStep(World&, float dt) {
    BulletWorld& b = *m_bullet;
    // Unconditional, unlike syncIfStale: several fixed steps can fall in one frame, and callbacks
    // of an earlier one may have moved transforms.
    b.syncIn();
    b.preStep(dt);
    b.prepareVehicles();
    // Emptied before stepping so that dispatchTriggerEvents finds only the pairs settled in this
    // step.
    b.directOverlaps.clear();
    // Zero substeps makes Bullet advance by exactly dt in one go, without its own accumulator or
    // interpolation.
    b.dynamics.stepSimulation(dt, 0);
    // Must precede the dispatchers, so that callbacks read transforms as they stand after the
    // step.
    b.writeBack();
    ++m_steps;
    // Has to run before dispatchCollisionEvents, because it also gathers the solid contacts which
    // that method consumes.
    dispatchTriggerEvents();
    dispatchCollisionEvents();
    dispatchRectEvents();
}

namespace {

// Stores the handles in the key's order, so a is the side with the smaller order. Event delivery
// and the sign of contact normals depend on this.
PairRecord recordOf(const ColliderEntry& e0, const ColliderEntry& e1) {
    const bool first = e0.order < e1.order;
    return PairRecord{keyOf(e0, e1), first ? e0.ref : e1.ref, first ? e1.ref : e0.ref};
}

// Sorts by key and keeps one record a key (both sides of a pair are the same whichever came first).
template <class Pair>
void sortUnique(std::vector<Pair>& pairs) {
    // std::unique removes only neighbouring equals, hence the sort first; the sorted result is
    // also what missingFrom and containsKey need.
    std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
    pairs.erase(std::unique(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                pairs.end());
}

// What is in `from` and not in `against`, both sorted by key, appended to `out` in key order.
template <class Pair>
void missingFrom(const std::vector<Pair>& from, const std::vector<Pair>& against, std::vector<Pair>& out) {
    // One cursor moves through both lists, so the cost is linear. With from holding keys 1, 4, 6
    // and against holding 2, 4, the output is 1 and 6.
    auto other = against.begin();
    for (const Pair& p : from) {
        while (other != against.end() && other->key < p.key) ++other;
        if (other == against.end() || other->key != p.key) out.push_back(p);
    }
}

// Binary search, valid only on a list sorted by key.
bool containsKey(const std::vector<PairRecord>& pairs, const PairKey& key) {
    auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                               [](const PairRecord& p, const PairKey& k) { return p.key < k; });
    return it != pairs.end() && it->key == key;
}

}  // namespace

// Sorts the step's contacts into trigger pairs and solid touches, then sends trigger exits, enters
// and stays. Solid touches are left in touchingThisStep.
void PhysicsSystem::dispatchTriggerEvents() {
    BulletWorld& b = *m_bullet;
    std::vector<PairRecord>& current = b.scratchCurrent;
    std::vector<TouchPoint>& touching = b.touchingThisStep;
    current.clear();
    touching.clear();
    std::uint32_t sequence = 0;
    const int manifolds = b.dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = b.dispatcher.getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // The contact's index says which collider of the Bullet object was met, so one body
            // can carry several colliders and still report the right one.
            ColliderEntry* e0 = b.entryOf(m->getBody0(), pt.m_index0);
            ColliderEntry* e1 = b.entryOf(m->getBody1(), pt.m_index1);
            if (!e0 || !e1 || e0 == e1) continue;
            // Colliders of the same body move together and never report each other.
            if (e0->body && e0->body == e1->body) continue;
            if (BulletWorld::isTrigger(*e0) || BulletWorld::isTrigger(*e1)) {
                // Bullet also keeps points for shapes that are merely near. A trigger needs real
                // penetration, so a distance of exactly 0 is not an overlap.
                if (pt.getDistance() >= 0.0f) continue;
                if (!hasBodyOrMover(*e0) && !hasBodyOrMover(*e1)) continue;
                current.push_back(recordOf(*e0, *e1));
            } else {
                // Solids get a small tolerance: a gap of 0.005 still touches, while 0.02 does not.
                // Without it, resting contacts would flicker between exit and enter.
                if (pt.getDistance() > kTouching) continue;
                // At least one side must be dynamic, so a kinematic body against a static collider
                // makes no collision event.
                if (!isDynamicBody(*e0) && !isDynamicBody(*e1)) continue;
                const PairRecord rec = recordOf(*e0, *e1);
                const bool first = e0->order < e1->order;
                // Bullet's normal points from body1 to body0; ours from b to a.
                const btVector3 n = first ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
                // The position is taken on the surface of side a, whichever body Bullet listed
                // first. The sequence number preserves Bullet's order within a pair, which
                // std::sort alone would not.
                touching.push_back(TouchPoint{rec.key, sequence++, rec.a, rec.b,
                                              toGlm(first ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB()),
                                              toGlm(n), pt.getDistance()});
            }
        }
    }
    // The trigger pairs the direct tests settled.
    for (auto [e0, e1] : b.directOverlaps) {
        // The same exclusions as for manifold contacts, so the outcome does not depend on which
        // test found the pair.
        if (e0 == e1 || (e0->body && e0->body == e1->body)) continue;
        if (!hasBodyOrMover(*e0) && !hasBodyOrMover(*e1)) continue;
        current.push_back(recordOf(*e0, *e1));
    }
    // A pair with four contact points was pushed four times; this leaves one record, and so one
    // event.
    sortUnique(current);
    // Solid contacts wait for dispatchCollisionEvents, grouped by pair in the order Bullet gave them.
    std::sort(touching.begin(), touching.end(), [](const TouchPoint& x, const TouchPoint& y) {
        return x.key != y.key ? x.key < y.key : x.sequence < y.sequence;
    });

    // If the last step had pairs P and Q and this one has Q and R, P exits, R enters, and both Q
    // and R then stay.
    std::vector<PairRecord>& exits = b.scratchExits;
    std::vector<PairRecord>& enters = b.scratchEnters;
    exits.clear();
    enters.clear();
    missingFrom(b.triggerPairs, current, exits);
    missingFrom(current, b.triggerPairs, enters);
    // Swapped after both comparisons and before any callback: from here triggerPairs is the live
    // list that stillPaired consults, and the old storage is reused next step.
    std::swap(b.triggerPairs, current);

    Contact& contact = m_contact;
    // Tells side a about b, then b about a. The event object is shared and refilled for each side,
    // so a callback must copy what it wants to keep.
    auto deliver = [&](const PairRecord& rec, const char* hook, void (Component::*method)(const Contact&)) {
        const Ref<Collider>* sides[2][2] = {{&rec.a, &rec.b}, {&rec.b, &rec.a}};
        for (auto& side : sides) {
            // Checked again for the second side, since callbacks of the first may have disabled
            // either collider; the rest of the pair is then dropped.
            if (!registeredAndActive(*side[0]) || !registeredAndActive(*side[1])) return;
            Collider& self = *side[0]->get();
            Collider& other = *side[1]->get();
            contact.collider = *side[1];
            contact.object = other.object().ref();
            contact.tag.assign(other.object().tag());  // into the kept string: no allocation a step
            contact.rigidbody = Ref<Rigidbody>(other.attachedRigidbody());
            contact.own = *side[0];
            Object* targets[2];
            const int n = listeners(self, targets);
            for (int t = 0; t < n; ++t)
                sendToObject(m_world, *targets[t], hook, contact,
                             [method](Component& c, const Contact& e) { (c.*method)(e); });
        }
    };
    // Callbacks may end overlaps (a collider disabled or destroyed drops its pairs at once).
    auto stillPaired = [&](const PairRecord& rec) {
        const Collider* a = rec.a.get();
        const Collider* b2 = rec.b.get();
        // Entries are tested before being dereferenced for the key, as an unregistered collider
        // has none.
        if (!a || !b2 || !a->physicsEntry() || !b2->physicsEntry()) return false;
        return containsKey(b.triggerPairs, keyOf(*a->physicsEntry(), *b2->physicsEntry()));
    };
    // Exits skip the stillPaired test because their pairs have already left triggerPairs; they
    // depend on the activity check in deliver.
    for (auto& rec : exits) deliver(rec, "onTriggerExit", &Component::onTriggerExit);
    for (auto& rec : enters)
        if (stillPaired(rec)) deliver(rec, "onTriggerEnter", &Component::onTriggerEnter);
    std::vector<PairRecord>& stays = b.scratchStays;
    // Iterates over a copy, because a callback that disables a collider erases from triggerPairs
    // and would invalidate the loop.
    stays.assign(b.triggerPairs.begin(), b.triggerPairs.end());
    for (auto& rec : stays)
        if (stillPaired(rec)) deliver(rec, "onTriggerStay", &Component::onTriggerStay);
}

// Groups the touches gathered by dispatchTriggerEvents into pairs and sends exits first, then an
// enter or a stay for each touching pair. Unlike triggers, a pair that enters does not also stay
// in the same step.
void PhysicsSystem::dispatchCollisionEvents() {
    BulletWorld& b = *m_bullet;
    const std::vector<TouchPoint>& touching = b.touchingThisStep;
    // This step's touching pairs, one a key, in key order.
    std::vector<PairRecord>& current = b.scratchTouchingPairs;
    current.clear();
    // Points are already sorted by key, so comparing with the last record is enough to skip
    // repeats.
    for (const TouchPoint& p : touching)
        if (current.empty() || current.back().key != p.key) current.push_back(PairRecord{p.key, p.a, p.b});
    std::vector<PairRecord>& exits = b.scratchExits;
    exits.clear();
    missingFrom(b.collisionPairs, current, exits);
    auto& events = b.scratchCollisionEvents;
    events.clear();
    // Enter or stay is decided here, while collisionPairs still holds the previous step; after the
    // swap each pair would look old.
    for (const PairRecord& rec : current) events.emplace_back(rec, !containsKey(b.collisionPairs, rec.key));
    std::swap(b.collisionPairs, current);

    Collision& collision = m_collision;
    auto deliver = [&](const PairRecord& rec, const TouchPoint* points, std::size_t count, const char* hook,
                       void (Component::*method)(const Collision&)) {
        for (int s = 0; s < 2; ++s) {
            const Ref<Collider>& selfRef = s == 0 ? rec.a : rec.b;
            const Ref<Collider>& otherRef = s == 0 ? rec.b : rec.a;
            if (!registeredAndActive(selfRef) || !registeredAndActive(otherRef)) return;
            Collider& self = *selfRef.get();
            Collider& other = *otherRef.get();
            collision.collider = otherRef;
            collision.object = other.object().ref();
            collision.tag.assign(other.object().tag());
            collision.rigidbody = Ref<Rigidbody>(other.attachedRigidbody());
            collision.own = selfRef;
            // Uses speeds from before the step: a body falling at (0, -5, 0) onto a static floor
            // is told (0, 5, 0), and the floor's side gets (0, -5, 0).
            collision.relativeVelocity = velocityOf(other) - velocityOf(self);
            collision.contacts.clear();  // kept capacity: no allocation a step
            // Both sides receive the same positions and separations; only the normal is flipped
            // for side b.
            for (std::size_t i = 0; i < count; ++i) {
                // The normal points from the other side towards this one.
                const glm::vec3 n = s == 0 ? points[i].normal : -points[i].normal;
                collision.contacts.push_back({points[i].point, n, points[i].separation});
            }
            Object* targets[2];
            const int n = listeners(self, targets);
            for (int t = 0; t < n; ++t)
                sendToObject(m_world, *targets[t], hook, collision,
                             [method](Component& c, const Collision& e) { (c.*method)(e); });
        }
    };
    // No points are passed on exit, which leaves the contact list empty.
    for (auto& rec : exits) deliver(rec, nullptr, 0, "onCollisionExit", &Component::onCollisionExit);
    std::size_t next = 0;
    // Events and points share the key order, so one cursor serves both. With points keyed A, A, A,
    // B, the first pair takes three starting at 0 and the second takes one starting at 3.
    for (auto& [rec, entering] : events) {
        while (next < touching.size() && touching[next].key < rec.key) ++next;
        std::size_t count = 0;
        while (next + count < touching.size() && touching[next + count].key == rec.key) ++count;
        deliver(rec, touching.data() + next, count, entering ? "onCollisionEnter" : "onCollisionStay",
                entering ? &Component::onCollisionEnter : &Component::onCollisionStay);
        next += count;
    }
    // Cleared only now, since deliver reads points straight from this list during the callbacks.
    b.touchingThisStep.clear();
}

void PhysicsSystem::dispatchRectEvents() {
    BulletWorld& b = *m_bullet;
    // Remaining pairs keep the method running even without rectangles, so that the old pairs are
    // emptied out.
    if (b.rects.empty() && b.rectPairs.empty()) return;
    auto& rects = m_rects;
    rects.clear();
    for (const auto& ref : b.rects) {
        BoxCollider2D* r = ref.get();
        if (!r || !r->isActiveAndEnabled()) continue;
        RectCorners rect{ref, r->sequence(), {}};
        // A rectangle that yields no corners is left out for this step, which also ends its pairs.
        if (r->corners(rect.c)) rects.push_back(rect);
    }
    // Separating axes of two convex quadrilaterals: the edge normals of both.
    auto overlap = [](const RectCorners& p, const RectCorners& q) {
        // A single axis that separates the projections proves there is no overlap. The axes need
        // no normalising, because only the order of projections along the same axis is compared.
        for (const RectCorners* shape : {&p, &q}) {
            for (int i = 0; i < 4; ++i) {
                const glm::vec2 edge = shape->c[(i + 1) % 4] - shape->c[i];
                const glm::vec2 axis(-edge.y, edge.x);
                float pMin = INFINITY, pMax = -INFINITY, qMin = INFINITY, qMax = -INFINITY;
                for (int k = 0; k < 4; ++k) {
                    const float a = glm::dot(axis, p.c[k]);
                    const float bq = glm::dot(axis, q.c[k]);
                    pMin = std::min(pMin, a);
                    pMax = std::max(pMax, a);
                    qMin = std::min(qMin, bq);
                    qMax = std::max(qMax, bq);
                }
                // Ranges 0 to 2 and 2 to 5 count as separate. A zero-length edge gives a zero
                // axis, on which all projections are 0, so a collapsed rectangle overlaps nothing.
                if (pMax <= qMin || qMax <= pMin) return false;  // touching edges do not overlap
            }
        }
        return true;
    };
    std::vector<RectPair>& current = b.scratchRects;
    current.clear();
    // Tests each pair once, so the work grows with the square of the count: 20 rectangles make 190
    // tests.
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            if (!overlap(rects[i], rects[j])) continue;
            const bool first = rects[i].order < rects[j].order;
            const RectCorners& a = first ? rects[i] : rects[j];
            const RectCorners& c = first ? rects[j] : rects[i];
            current.push_back(RectPair{{a.order, c.order}, a.ref, c.ref});
        }
    sortUnique(current);
    std::vector<RectPair>& began = b.scratchBegan;
    began.clear();
    // Only new overlaps are looked for; pairs that ended disappear with the swap and send no
    // event.
    missingFrom(current, b.rectPairs, began);
    std::swap(b.rectPairs, current);
    for (const RectPair& pair : began) {
        for (int s = 0; s < 2; ++s) {
            // Handles are resolved for each side, since the first side's callbacks may have
            // disabled or destroyed either rectangle.
            BoxCollider2D* self = (s == 0 ? pair.a : pair.b).get();
            BoxCollider2D* other = (s == 0 ? pair.b : pair.a).get();
            if (!self || !other || !self->isActiveAndEnabled() || !other->isActiveAndEnabled()) break;
            const Collision2D event{Ref<BoxCollider2D>(other), other->object().ref(), other->object().tag(),
                                    Ref<BoxCollider2D>(self)};
            sendToObject(m_world, self->object(), "onCollisionEnter2D", event,
                         [](Component& c, const Collision2D& e) { c.onCollisionEnter2D(e); });
        }
    }
}

// ---------------------------------------------------------------------------
// Rays

namespace {

// Keeps the nearest acceptable hit of a ray. Bullet may report hits in any order, so each one is
// compared with the best so far.
class NearestSolidRay final : public btCollisionWorld::RayResultCallback {
public:
    NearestSolidRay(const BulletWorld& world, const btVector3& from, const btVector3& to)
        : m_world(world), m_from(from), m_to(to) {}

    // Turns away whole objects before their shapes are tested; single colliders are filtered later
    // in addSingleResult.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return m_world.isSolidForQueries(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound shape Bullet puts the child's index in m_triangleIndex; -1 stands for a
        // hit without shape information.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderEntry* e = m_world.entryOf(r.m_collisionObject, child);
        // A ray that starts inside a collider does not see it.
        if (!e || BulletWorld::isTrigger(*e) || BulletWorld::contains(*e, m_from)) return m_closestHitFraction;
        // Returning the unchanged fraction rejects a hit without shortening the ray, so colliders
        // behind it can still be found.
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        entry = e;
        // A normal given in the object's space is rotated by its basis; translation does not apply
        // to directions.
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // The fraction runs over the whole ray: 0.25 on a ray from x = 0 to x = 8 gives x = 2.
        point = m_from.lerp(m_to, r.m_hitFraction);
        return r.m_hitFraction;
    }

    ColliderEntry* entry = nullptr;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};

private:
    const BulletWorld& m_world;
    btVector3 m_from, m_to;
};

}  // namespace

bool PhysicsSystem::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit* hit) {
    // Reset before the checks, so a miss or a refused ray never leaves an earlier result behind.
    if (hit) *hit = RaycastHit{};
    const float length = glm::length(direction);
    // A NaN or infinite component makes the length non-finite, so one test covers the whole
    // direction; the lower bound keeps the division below meaningful.
    if (!finite(origin) || !std::isfinite(length) || length < 1e-6f) {
        Log::warning("physics: a ray needs a finite origin and a non-zero direction; it hits nothing");
        return false;
    }
    // Written as a negated comparison so that NaN is refused as well.
    if (!(maxDistance > 0.0f) || !std::isfinite(maxDistance)) {
        Log::warning("physics: a ray of length " + std::to_string(maxDistance) + " hits nothing");
        return false;
    }
    // Must come before the ray test, or bodies and colliders changed since the last sync would be
    // hit at their old places.
    syncIfStale();
    const glm::vec3 dir = direction / length;
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + dir * maxDistance);
    NearestSolidRay ray(*m_bullet, from, to);
    m_bullet->dynamics.rayTest(from, to, ray);
    if (!ray.entry) return false;
    if (hit) {
        Collider& c = *ray.entry->collider;
        hit->collider = Ref<Collider>(&c);
        hit->object = c.object().ref();
        hit->rigidbody = Ref<Rigidbody>(ray.entry->body ? ray.entry->body->rb : nullptr);
        hit->point = toGlm(ray.point);
        hit->normal = glm::normalize(toGlm(ray.normal));
        // The direction was normalised, so the fraction scales straight to world units: 0.25 with
        // a maxDistance of 40 is 10.
        hit->distance = ray.m_closestHitFraction * maxDistance;
    }
    return true;
}

// Null when there is no current world or it has no physics system, so callers must check the
// result.
PhysicsSystem* Physics::system() {
    World* w = World::current();
    return w ? w->system<PhysicsSystem>() : nullptr;
}

bool Physics::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit* hit) {
    if (PhysicsSystem* p = system()) return p->raycast(origin, direction, maxDistance, hit);
    // Without a system the caller's hit is still reset, matching what a miss does in
    // PhysicsSystem::raycast.
    if (hit) *hit = RaycastHit{};
    return false;
}

}  // namespace engine
