/*
 * Keeps one list of text entries for the whole process, which probes append to and tests search,
 * and builds the boxes, floors and walkers the tests share. Entries stay from one test to the
 * next, so a test that counts them clears the journal first. The builders hand out references to
 * objects that the world owns.
 */
#include "PhysicsProbe.h"
#include "engine/core/Registration.h"

#include <algorithm>

namespace physics_test {

std::vector<std::string>& journal() {
    static std::vector<std::string> entries;
    return entries;
}

std::vector<std::string> entriesOf(const std::string& label) {
    std::vector<std::string> out;
    for (auto& e : journal())
        if (e.rfind(label + ":", 0) == 0) out.push_back(e);
    return out;
}

int countOf(const std::string& entry) { return int(std::count(journal().begin(), journal().end(), entry)); }

engine::Object& makeBox(engine::World& world, const std::string& name, glm::vec3 position, glm::vec3 size,
                        bool trigger) {
    engine::Object& o = world.createObject(name);
    o.transform().setPosition(position);
    auto& box = o.addComponent<engine::BoxCollider>();
    box.Size = size;
    box.IsTrigger = trigger;
    return o;
}

engine::Object& makeFloor(engine::World& world) {
    return makeBox(world, "Floor", {0, -0.5f, 0}, {40, 1, 40});
}

engine::Object& makeWalker(engine::World& world, const std::string& name, glm::vec3 feet) {
    engine::Object& o = world.createObject(name);
    o.setTag("Player");
    o.transform().setPosition(feet);
    auto& mover = o.addComponent<engine::CharacterMover>();
    mover.Radius = 0.4f;
    mover.Height = 1.8f;
    // Half the height, so the object's position is at the walker's feet.
    mover.Centre = {0, 0.9f, 0};
    return o;
}

PhysicsProbe& probe(engine::Object& object, const std::string& label) {
    auto& p = object.addComponent<PhysicsProbe>();
    p.label = label;
    return p;
}

}  // namespace physics_test

using physics_test::PhysicsProbe;

VELMORRA_REGISTER(PhysicsProbe) { type.field("label", &PhysicsProbe::label); }
