#pragma once
// A component that writes every physics event it receives into a shared
// journal as "label:event:other", plus small builders for physics fixtures.

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace physics_test {

std::vector<std::string>& journal();
// The entries of the journal that start with "label:".
std::vector<std::string> entriesOf(const std::string& label);
int countOf(const std::string& entry);

class PhysicsProbe : public engine::Component {
public:
    std::string label = "p";
    std::vector<engine::Contact> contacts;      // every trigger contact, in order
    std::vector<engine::Collision> collisions;  // every collision, in order
    std::vector<engine::Collision2D> rects;

    void onTriggerEnter(const engine::Contact& c) override { note("enter", c); }
    void onTriggerStay(const engine::Contact& c) override { note("stay", c); }
    void onTriggerExit(const engine::Contact& c) override { note("exit", c); }
    void onCollisionEnter(const engine::Collision& c) override { noteCollision("hit", c); }
    void onCollisionStay(const engine::Collision& c) override { noteCollision("touch", c); }
    void onCollisionExit(const engine::Collision& c) override { noteCollision("part", c); }
    void onCollisionEnter2D(const engine::Collision2D& c) override {
        rects.push_back(c);
        journal().push_back(label + ":rect:" + (c.object ? c.object->name() : std::string("?")));
    }

private:
    void note(const char* what, const engine::Contact& c) {
        contacts.push_back(c);
        journal().push_back(label + ":" + what + ":" + (c.object ? c.object->name() : std::string("?")));
    }
    void noteCollision(const char* what, const engine::Collision& c) {
        collisions.push_back(c);
        journal().push_back(label + ":" + what + ":" + (c.object ? c.object->name() : std::string("?")));
    }
};

// A static box at `position`.
engine::Object& makeBox(engine::World& world, const std::string& name, glm::vec3 position, glm::vec3 size,
                        bool trigger = false);
// A floor: a 40 m square slab whose top is at y = 0.
engine::Object& makeFloor(engine::World& world);
// A character mover standing with its feet at `feet`.
engine::Object& makeWalker(engine::World& world, const std::string& name, glm::vec3 feet);
PhysicsProbe& probe(engine::Object& object, const std::string& label);

constexpr double kFrame = 1.0 / 60.0;

}  // namespace physics_test
