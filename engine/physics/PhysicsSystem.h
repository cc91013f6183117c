#pragma once
// The physics world of a World (engine system, order 100). Each fixed step:
// transforms moved by game code go into Bullet, Bullet steps, simulated
// bodies come back into their transforms, then trigger events (enter, stay,
// exit), collision events and the interface rectangles' collisions go out
// through World::guarded to the components of both objects.
//
// Trigger events need a trigger on at least one side and a Rigidbody or a
// CharacterMover on at least one side. Per step, exits go out first, then
// enters, then a stay for every pair still overlapping (so the step that
// enters also stays). An overlap ends without an exit when either collider
// is disabled, deactivated or destroyed.

#include <cstddef>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/EngineSystem.h"
#include "engine/physics/PhysicsEvents.h"

namespace engine {

class World;
class BulletWorld;
class CharacterMover;

class PhysicsSystem final : public EngineSystem {
public:
    static constexpr int kOrder = 100;

    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;

    void fixedStep(World& world, float dt) override;

    // The nearest non-trigger collider along the ray; colliders the ray
    // starts inside are skipped. A zero or non-finite direction, or a length
    // that is not positive and finite, is a logged warning and a miss.
    bool raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit* hit = nullptr);

    glm::vec3 gravity() const { return m_gravity; }
    void setGravity(const glm::vec3& gravity);

    // Registration, called by the components' enable and disable hooks.
    void add(Collider& collider);
    void remove(Collider& collider);
    void add(Rigidbody& body);
    void remove(Rigidbody& body);
    void add(BoxCollider2D& rect);
    void remove(BoxCollider2D& rect);

    // Brings Bullet up to date with the transforms if it is not already for
    // this frame (queries and moves call it).
    void syncIfStale();

    // For tests and benchmarks.
    std::size_t colliderCount() const;
    std::size_t triggerOverlapCount() const;
    // How trigger pairs are tested. Direct (the default): pairs of boxes,
    // spheres and capsules (not two boxes) by the system's own exact overlap
    // tests, others by Bullet's contact search. BulletContacts: every pair by
    // Bullet's contact search and its persistent contacts. BulletFresh: every
    // pair by Bullet's contact search started afresh each step, so no contact
    // point outlives the overlap it came from (the reference the tests hold
    // Direct to).
    enum class TriggerPairTest { Direct, BulletContacts, BulletFresh };
    void setTriggerPairTest(TriggerPairTest test);
    std::size_t stepCount() const { return m_steps; }

    // The Bullet side, for this folder's .cpp files only.
    BulletWorld& bullet() { return *m_bullet; }
    World& world() { return m_world; }

private:
    void dispatchTriggerEvents();
    void dispatchCollisionEvents();
    void dispatchRectEvents();

    World& m_world;
    std::unique_ptr<BulletWorld> m_bullet;
    // The events handed to callbacks, reused so that their strings and lists keep their capacity.
    Contact m_contact;
    Collision m_collision;
    struct RectCorners {
        Ref<BoxCollider2D> ref;
        std::uint64_t order;
        glm::vec2 c[4];
    };
    std::vector<RectCorners> m_rects;
    glm::vec3 m_gravity{0.0f, -9.81f, 0.0f};
    std::size_t m_steps = 0;
};

// The physics of the current world, for game code that has no world at hand.
class Physics {
public:
    static bool raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                        RaycastHit* hit = nullptr);
    static PhysicsSystem* system();
};

}  // namespace engine
