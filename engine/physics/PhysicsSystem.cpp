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

const bool registered = registerSystem(PhysicsSystem::kOrder, [](World& w) -> std::unique_ptr<EngineSystem> {
    return std::make_unique<PhysicsSystem>(w);
});

// Solid contacts this close count as touching (resting contacts hover around zero).
constexpr float kTouching = 0.01f;

PairKey keyOf(const ColliderEntry& a, const ColliderEntry& b) {
    return a.order < b.order ? PairKey{a.order, b.order} : PairKey{b.order, a.order};
}

bool hasBodyOrMover(const ColliderEntry& e) { return e.body || e.kind == EntryKind::Mover; }
bool isDynamicBody(const ColliderEntry& e) { return e.body && !e.body->kinematic; }

// The velocity a side had going into the step: a collision reports the impact, not the bounce.
glm::vec3 velocityOf(const Collider& c) {
    if (c.isMover()) return static_cast<const CharacterMover&>(c).velocity();
    if (const ColliderEntry* e = c.physicsEntry(); e && e->body) return e->body->velocityBeforeStep;
    return glm::vec3(0.0f);
}

// The objects whose components hear about a collider: its own and, when
// different, the one of the body it moves with.
int listeners(Collider& c, Object* (&out)[2]) {
    out[0] = &c.object();
    Rigidbody* rb = c.attachedRigidbody();
    if (rb && &rb->object() != &c.object()) {
        out[1] = &rb->object();
        return 2;
    }
    return 1;
}

template <class Event, class Send>
void sendToObject(World& world, Object& target, const char* hook, const Event& event, Send send) {
    // An index loop: callbacks may add components; nothing is freed before the end of the frame.
    for (std::size_t i = 0; i < target.components().size(); ++i) {
        Component* c = target.components()[i].get();
        if (!c->isActiveAndEnabled()) continue;
        world.guarded(c, hook, [&] { send(*c, event); });
        if (!target.activeInHierarchy()) return;
    }
}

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
    if (!finite(gravity)) {
        Log::warning("physics: a non-finite gravity is refused");
        return;
    }
    m_gravity = gravity;
    m_bullet->gravity = gravity;
    m_bullet->dynamics.setGravity(toBt(gravity));
    for (BodyEntry* b : m_bullet->bodyList) {
        b->body->setGravity(b->gravity && !b->kinematic ? toBt(gravity) : btVector3(0, 0, 0));
        b->body->activate(true);
    }
}

// ---------------------------------------------------------------------------
// Registration

void PhysicsSystem::add(Collider& collider) {
    collider.m_entry = &m_bullet->addCollider(collider);
}

void PhysicsSystem::remove(Collider& collider) {
    // Its overlaps end here without exit events.
    m_bullet->removeCollider(collider);
    collider.m_entry = nullptr;
}

void PhysicsSystem::add(Rigidbody& body) {
    BodyEntry& entry = m_bullet->addBody(body);
    body.m_entry = &entry;
    entry.body->setLinearVelocity(toBt(body.m_velocity));
    entry.body->setAngularVelocity(toBt(body.m_angularVelocity));
}

void PhysicsSystem::remove(Rigidbody& body) {
    if (body.m_entry) {
        body.m_velocity = toGlm(body.m_entry->body->getLinearVelocity());
        body.m_angularVelocity = toGlm(body.m_entry->body->getAngularVelocity());
    }
    // The colliders that moved with it become static (or join a body above) at the next sync.
    m_bullet->removeBody(body);
    body.m_entry = nullptr;
}

void PhysicsSystem::add(BoxCollider2D& rect) {
    Ref<BoxCollider2D> ref(&rect);
    auto& rects = m_bullet->rects;
    if (std::find(rects.begin(), rects.end(), ref) == rects.end()) rects.push_back(ref);
}

void PhysicsSystem::remove(BoxCollider2D& rect) {
    Ref<BoxCollider2D> ref(&rect);
    auto& rects = m_bullet->rects;
    rects.erase(std::remove(rects.begin(), rects.end(), ref), rects.end());
    const std::uint64_t order = rect.sequence();
    auto& pairs = m_bullet->rectPairs;
    for (auto it = pairs.begin(); it != pairs.end();)
        it = (it->first.first == order || it->first.second == order) ? pairs.erase(it) : std::next(it);
}

void PhysicsSystem::syncIfStale() {
    if (m_bullet->structureDirty || m_bullet->lastSyncFrame != m_world.time().frameCount()) m_bullet->syncIn();
}

// ---------------------------------------------------------------------------
// The fixed step

void PhysicsSystem::fixedStep(World&, float dt) {
    BulletWorld& b = *m_bullet;
    b.syncIn();
    b.preStep(dt);
    b.prepareVehicles();
    b.directOverlaps.clear();
    b.dynamics.stepSimulation(dt, 0);
    b.writeBack();
    ++m_steps;
    dispatchTriggerEvents();
    dispatchCollisionEvents();
    dispatchRectEvents();
}

void PhysicsSystem::dispatchTriggerEvents() {
    BulletWorld& b = *m_bullet;
    std::map<PairKey, PairRecord> current;
    std::map<PairKey, PairRecord> touching;
    const int manifolds = b.dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = b.dispatcher.getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderEntry* e0 = b.entryOf(m->getBody0(), pt.m_index0);
            ColliderEntry* e1 = b.entryOf(m->getBody1(), pt.m_index1);
            if (!e0 || !e1 || e0 == e1) continue;
            if (e0->body && e0->body == e1->body) continue;
            const PairKey key = keyOf(*e0, *e1);
            if (BulletWorld::isTrigger(*e0) || BulletWorld::isTrigger(*e1)) {
                if (pt.getDistance() >= 0.0f) continue;
                if (!hasBodyOrMover(*e0) && !hasBodyOrMover(*e1)) continue;
                auto& rec = current[key];
                if (!rec.a.get()) {
                    const bool first = e0->order < e1->order;
                    rec.a = first ? e0->ref : e1->ref;
                    rec.b = first ? e1->ref : e0->ref;
                }
            } else {
                if (pt.getDistance() > kTouching) continue;
                if (!isDynamicBody(*e0) && !isDynamicBody(*e1)) continue;
                auto& rec = touching[key];
                const bool first = e0->order < e1->order;
                if (!rec.a.get()) {
                    rec.a = first ? e0->ref : e1->ref;
                    rec.b = first ? e1->ref : e0->ref;
                }
                // Bullet's normal points from body1 to body0; ours from b to a.
                const btVector3 n = first ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
                rec.points.emplace_back(toGlm(first ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB()), toGlm(n));
                rec.separations.push_back(pt.getDistance());
            }
        }
    }
    // The trigger pairs the direct tests settled.
    for (auto [e0, e1] : b.directOverlaps) {
        if (e0 == e1 || (e0->body && e0->body == e1->body)) continue;
        if (!hasBodyOrMover(*e0) && !hasBodyOrMover(*e1)) continue;
        auto& rec = current[keyOf(*e0, *e1)];
        if (!rec.a.get()) {
            const bool first = e0->order < e1->order;
            rec.a = first ? e0->ref : e1->ref;
            rec.b = first ? e1->ref : e0->ref;
        }
    }
    // Solid contacts wait for dispatchCollisionEvents.
    b.touchingThisStep = std::move(touching);

    std::vector<PairRecord> exits, enters;
    for (auto& [key, rec] : b.triggerPairs)
        if (!current.count(key)) exits.push_back(rec);
    for (auto& [key, rec] : current)
        if (!b.triggerPairs.count(key)) enters.push_back(rec);
    b.triggerPairs = current;

    auto deliver = [&](const PairRecord& rec, const char* hook, void (Component::*method)(const Contact&)) {
        const Ref<Collider> sides[2][2] = {{rec.a, rec.b}, {rec.b, rec.a}};
        for (auto& side : sides) {
            if (!registeredAndActive(side[0]) || !registeredAndActive(side[1])) return;
            Collider& self = *side[0].get();
            Collider& other = *side[1].get();
            const Contact contact{side[1], other.object().ref(), other.object().tag(),
                                  Ref<Rigidbody>(other.attachedRigidbody()), side[0]};
            Object* targets[2];
            const int n = listeners(self, targets);
            for (int t = 0; t < n; ++t)
                sendToObject(m_world, *targets[t], hook, contact,
                             [method](Component& c, const Contact& e) { (c.*method)(e); });
        }
    };
    auto stillPaired = [&](const PairRecord& rec) {
        const Collider* a = rec.a.get();
        const Collider* b2 = rec.b.get();
        if (!a || !b2 || !a->physicsEntry() || !b2->physicsEntry()) return false;
        return b.triggerPairs.count(keyOf(*a->physicsEntry(), *b2->physicsEntry())) > 0;
    };
    for (auto& rec : exits) deliver(rec, "onTriggerExit", &Component::onTriggerExit);
    for (auto& rec : enters)
        if (stillPaired(rec)) deliver(rec, "onTriggerEnter", &Component::onTriggerEnter);
    std::vector<PairRecord> stays;
    for (auto& [key, rec] : b.triggerPairs) stays.push_back(rec);
    for (auto& rec : stays)
        if (stillPaired(rec)) deliver(rec, "onTriggerStay", &Component::onTriggerStay);
}

void PhysicsSystem::dispatchCollisionEvents() {
    BulletWorld& b = *m_bullet;
    std::map<PairKey, PairRecord> current = std::move(b.touchingThisStep);
    b.touchingThisStep.clear();
    std::vector<std::pair<PairRecord, bool>> events;  // record, entering
    std::vector<PairRecord> exits;
    for (auto& [key, rec] : b.collisionPairs)
        if (!current.count(key)) exits.push_back(rec);
    for (auto& [key, rec] : current) events.emplace_back(rec, !b.collisionPairs.count(key));
    b.collisionPairs.clear();
    for (auto& [key, rec] : current) b.collisionPairs[key] = PairRecord{rec.a, rec.b, {}, {}};

    auto deliver = [&](const PairRecord& rec, const char* hook, void (Component::*method)(const Collision&)) {
        for (int s = 0; s < 2; ++s) {
            const Ref<Collider>& selfRef = s == 0 ? rec.a : rec.b;
            const Ref<Collider>& otherRef = s == 0 ? rec.b : rec.a;
            if (!registeredAndActive(selfRef) || !registeredAndActive(otherRef)) return;
            Collider& self = *selfRef.get();
            Collider& other = *otherRef.get();
            Collision collision{otherRef, other.object().ref(), other.object().tag(),
                                Ref<Rigidbody>(other.attachedRigidbody()), selfRef,
                                velocityOf(other) - velocityOf(self), {}};
            for (std::size_t i = 0; i < rec.points.size(); ++i) {
                // The normal points from the other side towards this one.
                const glm::vec3 n = s == 0 ? rec.points[i].second : -rec.points[i].second;
                collision.contacts.push_back({rec.points[i].first, n, rec.separations[i]});
            }
            Object* targets[2];
            const int n = listeners(self, targets);
            for (int t = 0; t < n; ++t)
                sendToObject(m_world, *targets[t], hook, collision,
                             [method](Component& c, const Collision& e) { (c.*method)(e); });
        }
    };
    for (auto& rec : exits) deliver(rec, "onCollisionExit", &Component::onCollisionExit);
    for (auto& [rec, entering] : events)
        deliver(rec, entering ? "onCollisionEnter" : "onCollisionStay",
                entering ? &Component::onCollisionEnter : &Component::onCollisionStay);
}

void PhysicsSystem::dispatchRectEvents() {
    BulletWorld& b = *m_bullet;
    struct Rect {
        Ref<BoxCollider2D> ref;
        std::uint64_t order;
        glm::vec2 c[4];
    };
    std::vector<Rect> rects;
    for (const auto& ref : b.rects) {
        BoxCollider2D* r = ref.get();
        if (!r || !r->isActiveAndEnabled()) continue;
        Rect rect{ref, r->sequence(), {}};
        if (r->corners(rect.c)) rects.push_back(rect);
    }
    // Separating axes of two convex quadrilaterals: the edge normals of both.
    auto overlap = [](const Rect& p, const Rect& q) {
        for (const Rect* shape : {&p, &q}) {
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
                if (pMax <= qMin || qMax <= pMin) return false;  // touching edges do not overlap
            }
        }
        return true;
    };
    std::map<PairKey, std::pair<Ref<BoxCollider2D>, Ref<BoxCollider2D>>> current;
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            if (!overlap(rects[i], rects[j])) continue;
            const bool first = rects[i].order < rects[j].order;
            const Rect& a = first ? rects[i] : rects[j];
            const Rect& c = first ? rects[j] : rects[i];
            current[{a.order, c.order}] = {a.ref, c.ref};
        }
    std::vector<std::pair<Ref<BoxCollider2D>, Ref<BoxCollider2D>>> began;
    for (auto& [key, pair] : current)
        if (!b.rectPairs.count(key)) began.push_back(pair);
    b.rectPairs = current;
    for (auto& [first, second] : began) {
        for (int s = 0; s < 2; ++s) {
            BoxCollider2D* self = (s == 0 ? first : second).get();
            BoxCollider2D* other = (s == 0 ? second : first).get();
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

class NearestSolidRay final : public btCollisionWorld::RayResultCallback {
public:
    NearestSolidRay(const BulletWorld& world, const btVector3& from, const btVector3& to)
        : m_world(world), m_from(from), m_to(to) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return m_world.isSolidForQueries(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderEntry* e = m_world.entryOf(r.m_collisionObject, child);
        // A ray that starts inside a collider does not see it.
        if (!e || BulletWorld::isTrigger(*e) || BulletWorld::contains(*e, m_from)) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        entry = e;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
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
    if (hit) *hit = RaycastHit{};
    const float length = glm::length(direction);
    if (!finite(origin) || !std::isfinite(length) || length < 1e-6f) {
        Log::warning("physics: a ray needs a finite origin and a non-zero direction; it hits nothing");
        return false;
    }
    if (!(maxDistance > 0.0f) || !std::isfinite(maxDistance)) {
        Log::warning("physics: a ray of length " + std::to_string(maxDistance) + " hits nothing");
        return false;
    }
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
        hit->distance = ray.m_closestHitFraction * maxDistance;
    }
    return true;
}

PhysicsSystem* Physics::system() {
    World* w = World::current();
    return w ? w->system<PhysicsSystem>() : nullptr;
}

bool Physics::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit* hit) {
    if (PhysicsSystem* p = system()) return p->raycast(origin, direction, maxDistance, hit);
    if (hit) *hit = RaycastHit{};
    return false;
}

}  // namespace engine
