#pragma once
// What trigger, collision and ray callbacks are told about the other side.
// Each handle reads as unset once its target is gone, so a component may keep
// a Contact beyond the callback.

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Handle.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// Passed to onTriggerEnter/Stay/Exit: the other side of the overlap.
struct Contact {
    Ref<Collider> collider;    // the other side's collider (a CharacterMover is one)
    ObjectRef object;          // the object that collider is on
    std::string tag;           // that object's tag when the event was made
    Ref<Rigidbody> rigidbody;  // the other side's body, unset for a static collider or a mover
    Ref<Collider> own;         // this side's collider in the pair
    bool compareTag(std::string_view t) const { return tag == t; }
};

struct ContactPoint {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  // pointing from the other side towards this one
    float separation = 0.0f;  // negative while penetrating
};

// Passed to onCollisionEnter/Stay/Exit for solid contacts (at least one side a dynamic body).
struct Collision {
    Ref<Collider> collider;
    ObjectRef object;
    std::string tag;
    Ref<Rigidbody> rigidbody;
    Ref<Collider> own;
    glm::vec3 relativeVelocity{0.0f};  // other side's velocity minus this side's
    std::vector<ContactPoint> contacts;  // empty on exit
    bool compareTag(std::string_view t) const { return tag == t; }
};

// Passed to onCollisionEnter2D when two interface rectangles start to overlap.
struct Collision2D {
    Ref<BoxCollider2D> collider;  // the other rectangle
    ObjectRef object;
    std::string tag;
    Ref<BoxCollider2D> own;
    bool compareTag(std::string_view t) const { return tag == t; }
};

// The nearest hit of a ray.
struct RaycastHit {
    Ref<Collider> collider;
    ObjectRef object;
    Ref<Rigidbody> rigidbody;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

}  // namespace engine
