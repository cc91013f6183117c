/*
 * Runs cars on Bullet's raycast vehicle. Enabling a component only adds an entry to the world's
 * list; prepareVehicles() later builds the Bullet vehicle, once the Rigidbody on the same object
 * has a body in the world. It also copies the component's fields and the driver's inputs into the
 * wheels, so it has to run before a step for that step to use them. During the step the vehicle
 * calls the ray caster for each wheel, and the contacts found there are what wheelOnGround()
 * reports.
 */
#include "engine/physics/VehicleBody.h"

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

// Wheel rays see the road: solid colliders other than the car itself and the people on foot.
class RoadRaycaster final : public btVehicleRaycaster {
public:
    RoadRaycaster(BulletWorld& world, const btCollisionObject* car) : m_world(world), m_car(car) {}

    // A null return tells Bullet that the wheel hangs in the air, and `result` is then left
    // untouched. On a hit the fraction runs from 0 at `from` to 1 at `to`: a ray from height 1 to
    // 0 that meets ground at 0.75 gives 0.25.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Callback final : btCollisionWorld::ClosestRayResultCallback {
            Callback(const BulletWorld& w, const btCollisionObject* car, const btVector3& a, const btVector3& b)
                : ClosestRayResultCallback(a, b), world(w), self(car) {}
            // This replaces Bullet's own group and mask test, so these checks alone decide what a
            // wheel can stand on.
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                if (o == self || !world.isSolidForQueries(o)) return false;
                // The user index must be checked first: only under kUserCollider is the user
                // pointer read as a ColliderEntry.
                if (o->getUserIndex() == kUserCollider &&
                    static_cast<const ColliderEntry*>(o->getUserPointer())->kind == EntryKind::Mover)
                    return false;
                return true;
            }
            const BulletWorld& world;
            const btCollisionObject* self;
        } callback(m_world, m_car, from, to);
        m_world.dynamics.rayTest(from, to, callback);
        if (!callback.hasHit()) return nullptr;
        result.m_hitPointInWorld = callback.m_hitPointWorld;
        result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
        result.m_distFraction = callback.m_closestHitFraction;
        return const_cast<btCollisionObject*>(callback.m_collisionObject);
    }

private:
    BulletWorld& m_world;
    const btCollisionObject* m_car;
};

}  // namespace

// ---------------------------------------------------------------------------
// The component

void VehicleBody::onEnable() {
    // The kept pointer stays valid as the list grows, because the list owns each entry through its
    // own unique_ptr.
    if (auto* physics = world().system<PhysicsSystem>()) m_entry = &physics->bullet().addVehicle(*this);
}

void VehicleBody::onDisable() {
    if (auto* physics = world().system<PhysicsSystem>()) physics->bullet().removeVehicle(*this);
    // removeVehicle() destroys the entry, so the pointer must not outlive this call.
    m_entry = nullptr;
}

glm::vec3 VehicleBody::wheelMount(int wheel) const {
    // Even wheels sit at -X and odd ones at +X; the first two are in front. With the default sizes
    // wheel 1 is at (0.8, 0.45, 1.3) and wheel 2 at (-0.8, 0.45, -1.3).
    const float side = (wheel % 2 == 0 ? -0.5f : 0.5f) * Track;
    const float along = (wheel < 2 ? 0.5f : -0.5f) * WheelBase;
    return {side, WheelHeight, along};
}

bool VehicleBody::wheelOnGround(int wheel) const {
    // False also covers an entry whose Bullet vehicle is not built yet, so wheelsOnGround() is 0
    // until then.
    if (!m_entry || !m_entry->vehicle || wheel < 0 || wheel >= m_entry->vehicle->getNumWheels()) return false;
    return m_entry->vehicle->getWheelInfo(wheel).m_raycastInfo.m_isInContact;
}

int VehicleBody::wheelsOnGround() const {
    int n = 0;
    for (int i = 0; i < kWheels; ++i) n += wheelOnGround(i) ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------------------
// The Bullet side

VehicleEntry& BulletWorld::addVehicle(VehicleBody& component) {
    // Adding the same component twice gives back its first entry, so a car is never simulated
    // twice.
    for (auto& v : vehicles)
        if (v->component == &component) return *v;
    auto entry = std::make_unique<VehicleEntry>();
    entry->component = &component;
    vehicles.push_back(std::move(entry));
    return *vehicles.back();
}

void BulletWorld::removeVehicle(VehicleBody& component) {
    auto it = std::find_if(vehicles.begin(), vehicles.end(), [&](auto& v) { return v->component == &component; });
    if (it == vehicles.end()) return;
    dropVehicle(**it);
    vehicles.erase(it);
}

void BulletWorld::dropVehicle(VehicleEntry& v) {
    // The world holds a plain pointer to the vehicle, and the vehicle one to the ray caster, so
    // they are let go in that order. Calling this on an entry with no vehicle does nothing
    // harmful.
    if (v.vehicle) dynamics.removeAction(v.vehicle.get());
    v.vehicle.reset();
    v.raycaster.reset();
    v.body = nullptr;
}

void BulletWorld::prepareVehicles() {
    for (auto& owned : vehicles) {
        VehicleEntry& v = *owned;
        VehicleBody& c = *v.component;
        auto* rb = c.getComponent<Rigidbody>();
        BodyEntry* body = nullptr;
        if (rb && rb->isActiveAndEnabled()) {
            auto found = bodies.find(rb);
            if (found != bodies.end() && found->second->inWorld) body = found->second.get();
        }
        if (!body) {
            // The vehicle points at a body that can no longer be used, so it must leave the world
            // before the next step.
            if (v.vehicle) dropVehicle(v);
            // One warning for each spell without a body; finding a body again rearms it.
            if (!v.warnedNoBody)
                Log::warning("VehicleBody on \"" + c.object().path() + "\" needs an enabled Rigidbody on its object");
            v.warnedNoBody = true;
            continue;
        }
        v.warnedNoBody = false;
        // A Bullet vehicle is tied to one body for life, so a different body means building a new
        // vehicle.
        if (v.body != body || !v.vehicle) {
            dropVehicle(v);
            v.body = body;
            v.raycaster = std::make_unique<RoadRaycaster>(*this, body->body.get());
            btRaycastVehicle::btVehicleTuning tuning;
            v.vehicle = std::make_unique<btRaycastVehicle>(tuning, body->body.get(), v.raycaster.get());
            // Right, up and forward are axes 0, 1 and 2 (X, Y, Z), which matches the layout of
            // wheelMount().
            v.vehicle->setCoordinateSystem(0, 1, 2);
            for (int i = 0; i < VehicleBody::kWheels; ++i)
                v.vehicle->addWheel(toBt(c.wheelMount(i)), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                    std::max(0.01f, c.SuspensionRestLength), std::max(0.05f, c.WheelRadius), tuning,
                                    i < 2);
            dynamics.addAction(v.vehicle.get());
        }
        // A parked car must still hear its engine: cars never fall asleep.
        if (!body->kinematic && body->body->getActivationState() != DISABLE_DEACTIVATION)
            body->body->forceActivationState(DISABLE_DEACTIVATION);
        // The fields may change between steps; the wheels take them each step.
        const float mass = body->mass > 0.0f ? body->mass : 1.0f;
        for (int i = 0; i < v.vehicle->getNumWheels(); ++i) {
            btWheelInfo& w = v.vehicle->getWheelInfo(i);
            w.m_chassisConnectionPointCS = toBt(c.wheelMount(i));
            w.m_wheelsRadius = std::max(0.05f, c.WheelRadius);
            w.m_suspensionRestLength1 = std::max(0.01f, c.SuspensionRestLength);
            // Bullet takes this in centimetres. Travel equal to the rest length lets a 0.3 m
            // spring (30 cm) range from 0 to 0.6 m.
            w.m_maxSuspensionTravelCm = w.m_suspensionRestLength1 * 100.0f;
            w.m_suspensionStiffness = std::max(0.0f, c.SuspensionStiffness);
            w.m_wheelsDampingRelaxation = std::max(0.0f, c.SuspensionDamping);
            w.m_wheelsDampingCompression = std::max(0.0f, c.SuspensionCompression);
            w.m_frictionSlip = std::max(0.0f, c.TyreGrip);
            w.m_rollInfluence = std::clamp(c.RollInfluence, 0.0f, 1.0f);
            // Each spring may push with up to four times the body's weight: 39240 N for 1000 kg.
            w.m_maxSuspensionForce = mass * 9.81f * 4.0f;
            const bool front = i < 2;
            // With rear drive the right-hand test is false, so it equals `front` just for the rear
            // wheels; front drive is the mirror case.
            const bool driven = c.Drive == DriveWheels::All || (front == (c.Drive == DriveWheels::Front));
            const int drivenCount = c.Drive == DriveWheels::All ? 4 : 2;
            const float force = std::isfinite(c.m_engineForce) ? c.m_engineForce : 0.0f;
            // The total is shared out: 4000 N gives 2000 N a wheel on one axle, or 1000 N with all
            // four driven.
            w.m_engineForce = driven ? force / float(drivenCount) : 0.0f;
            // Bullet's brake is the most impulse the tyre may take in a step.
            const float brake = std::max(0.0f, std::isfinite(c.m_brake) ? c.m_brake : 0.0f) +
                                (front ? 0.0f : std::max(0.0f, std::isfinite(c.m_rearBrake) ? c.m_rearBrake : 0.0f));
            // Newtons times the step length give an impulse. A brake of 1000 with 500 extra counts
            // as 1000 N in front and 1500 N behind.
            w.m_brake = brake * Time::kFixedDeltaTime;
            w.m_steering = front && std::isfinite(c.m_steering) ? c.m_steering : 0.0f;
        }
    }
}

}  // namespace engine

using engine::VehicleBody;

// Only the car's set-up is registered; engine force, brakes and steering come through the setters
// while running.
VELMORRA_REGISTER(VehicleBody) {
    type.field("WheelBase", &VehicleBody::WheelBase);
    type.field("Track", &VehicleBody::Track);
    type.field("WheelRadius", &VehicleBody::WheelRadius);
    type.field("WheelHeight", &VehicleBody::WheelHeight);
    type.field("SuspensionRestLength", &VehicleBody::SuspensionRestLength);
    type.field("SuspensionStiffness", &VehicleBody::SuspensionStiffness);
    type.field("SuspensionDamping", &VehicleBody::SuspensionDamping);
    type.field("SuspensionCompression", &VehicleBody::SuspensionCompression);
    type.field("TyreGrip", &VehicleBody::TyreGrip);
    type.field("RollInfluence", &VehicleBody::RollInfluence);
    type.field("Drive", &VehicleBody::Drive);
}
