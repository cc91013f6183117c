// Trigger pairs of boxes, spheres and capsules are settled by the physics
// system's own overlap tests. They must agree with Bullet's contact search
// (started afresh each step) on every pair: the same enters and exits, on the
// same steps, for every walker. Bullet's persistent contacts are not the
// reference: a deep point from a walker that starts inside a volume stays in
// the contact cache, ever deeper, a step after the walker has left.

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace {

using PairTest = engine::PhysicsSystem::TriggerPairTest;
using Event = std::tuple<std::size_t, std::string, std::string, char>;  // step, self, other, 'e' or 'x'

// Moves its object by hand in each fixed step and records the trigger events that object receives.
// Only the moving side carries one, so the log holds each pair from the walker's view.
class Mover final : public engine::Component {
public:
    // At the fixed step of 0.02 s this is 0.1 units a step.
    glm::vec3 velocity{5.0f, 0.0f, 0.0f};
    glm::vec3 spin{0.0f};  // radians a second about each axis
    // Past wrapAt the object jumps back by wrapBy, for example from 202.05 to -1.95, so it keeps
    // walking the same stretch. The jump can also leave one volume and enter another within a
    // single step.
    float wrapAt = 202.0f, wrapBy = 204.0f;
    // Not owned, and used without a null check, so it must be set before the first event arrives.
    // The run functions declare their log ahead of the world, so it outlives the components that
    // write to it.
    std::vector<Event>* log = nullptr;

    void onFixedUpdate() override {
        // The step length is written out here and must match the 0.02 passed to world.step, which
        // makes one call of this per step.
        glm::vec3 p = transform().position() + velocity * 0.02f;
        if (p.x > wrapAt) p.x -= wrapBy;
        transform().setPosition(p);
        // The small turn is multiplied on the left, so it is about the world's axes, not the
        // object's own. Objects without spin skip this and keep their rotation bit for bit.
        if (spin != glm::vec3(0.0f)) transform().setRotation(glm::quat(spin * 0.02f) * transform().rotation());
    }
    void onTriggerEnter(const engine::Contact& c) override { note(c, 'e'); }
    void onTriggerExit(const engine::Contact& c) override { note(c, 'x'); }

private:
    void note(const engine::Contact& c, char what) {
        // The step number is part of the event, so the same enter reported one step later counts
        // as a difference.
        log->emplace_back(world().system<engine::PhysicsSystem>()->stepCount(), object().name(),
                          c.object.get()->name(), what);
    }
};

// No Rigidbody is added: the volumes stand still and only the walkers move. The default turn is
// the identity, with w first.
void addBoxTrigger(engine::World& world, const std::string& name, const glm::vec3& at, const glm::vec3& size,
                   const glm::quat& turn = glm::quat(1, 0, 0, 0)) {
    engine::Object& o = world.createObject(name);
    o.transform().setPosition(at);
    o.transform().setRotation(turn);
    auto& box = o.addComponent<engine::BoxCollider>();
    box.Size = size;
    box.IsTrigger = true;
}

Mover& addWalker(engine::World& world, const std::string& name, const glm::vec3& at, std::vector<Event>& log) {
    engine::Object& o = world.createObject(name);
    o.transform().setPosition(at);
    auto& capsule = o.addComponent<engine::CapsuleCollider>();
    capsule.Radius = 0.4f;
    capsule.Height = 1.8f;
    // Kinematic, because Mover sets the position itself and neither gravity nor contacts should
    // change it.
    o.addComponent<engine::Rigidbody>().IsKinematic = true;
    auto& mover = o.addComponent<Mover>();
    mover.log = &log;
    return mover;
}

// The benchmark's grid: 500 box volumes, 200 capsules walking along x.
std::vector<Event> runGrid(PairTest test) {
    engine::Log::removeAllSinks();
    std::vector<Event> log;
    engine::World world;
    // The pair test is the only thing that differs between two runs, and it is chosen before there
    // are any colliders or steps.
    world.system<engine::PhysicsSystem>()->setTriggerPairTest(test);
    // The volumes are 2 wide and 4 apart, so a walker crosses a 2-unit gap between neighbours and
    // leaves one before it enters the next.
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 50; ++column)
            addBoxTrigger(world, "Volume " + std::to_string(row) + " " + std::to_string(column),
                          {float(column) * 4.0f, 1.0f, float(row) * 4.0f}, {2, 2, 2});
    // The fixed seed gives both runs the same walkers, without which their logs could not be
    // compared event by event.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> along(-2.0f, 202.0f);
    // A volume reaches 1 to the side and a capsule 0.4, so they meet up to an offset of 1.4. Going
    // out to 1.6 yields walkers that pass through, some that only graze and some that just miss.
    std::uniform_real_distribution<float> across(-1.6f, 1.6f);
    for (int i = 0; i < 200; ++i)
        addWalker(world, "Walker " + std::to_string(i), {along(random), 0.9f, float(i % 10) * 4.0f + across(random)},
                  log);
    // 605 steps of 0.1 take each walker 60.5 units, past about 15 columns. With 200 walkers, less
    // those that pass to the side, that gives roughly 2600 enters, above the 2000 the test asks
    // for.
    for (int i = 0; i < 605; ++i) world.step(0.02);
    return log;
}

// Every shape the direct tests know, turned and spinning, against box and sphere volumes.
std::vector<Event> runMixed(PairTest test) {
    engine::Log::removeAllSinks();
    std::vector<Event> log;
    engine::World world;
    world.system<engine::PhysicsSystem>()->setTriggerPairTest(test);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Each component is drawn from -0.5 to 0.5 and the result scaled to unit length, as a rotation
    // must be. The order in which the arguments are drawn is up to the compiler, but both runs go
    // through this same code and so get the same turns.
    auto turn = [&] { return glm::normalize(glm::quat(unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f,
                                                      unit(random) - 0.5f)); };
    for (int i = 0; i < 60; ++i) {
        const glm::vec3 at(unit(random) * 60.0f, unit(random) * 3.0f, unit(random) * 12.0f);
        // Even numbers become turned boxes and odd ones spheres, 30 of each.
        if (i % 2 == 0) {
            addBoxTrigger(world, "Box " + std::to_string(i), at,
                          {0.5f + 2.0f * unit(random), 0.5f + 2.0f * unit(random), 0.5f + 2.0f * unit(random)}, turn());
        } else {
            engine::Object& o = world.createObject("Ball " + std::to_string(i));
            o.transform().setPosition(at);
            auto& sphere = o.addComponent<engine::SphereCollider>();
            sphere.Radius = 0.3f + 1.5f * unit(random);
            sphere.IsTrigger = true;
        }
    }
    for (int i = 0; i < 90; ++i) {
        engine::Object& o = world.createObject("Body " + std::to_string(i));
        o.transform().setPosition({unit(random) * 60.0f, unit(random) * 3.0f, unit(random) * 12.0f});
        o.transform().setRotation(turn());
        switch (i % 3) {
            case 0: {
                auto& capsule = o.addComponent<engine::CapsuleCollider>();
                capsule.Radius = 0.2f + 0.4f * unit(random);
                // The height is never less than two radii, so the straight part between the round
                // ends has a length of zero or more.
                capsule.Height = 2.0f * capsule.Radius + 2.0f * unit(random);
                // Only multiples of 3 get here, so i % 9 is 0, 3 or 6 and the division gives axis
                // 0, 1 or 2 in turn: bodies 0, 3 and 6 differ, and body 9 starts over.
                capsule.Direction = engine::CapsuleAxis(i % 9 / 3);
                break;
            }
            case 1: o.addComponent<engine::SphereCollider>().Radius = 0.2f + 0.8f * unit(random); break;
            default: o.addComponent<engine::BoxCollider>().Size = {0.3f + unit(random), 0.3f + unit(random), 0.3f + unit(random)};
        }
        o.addComponent<engine::Rigidbody>().IsKinematic = true;
        auto& mover = o.addComponent<Mover>();
        mover.log = &log;
        // Speeds of 2 to 6 along x over 600 steps (12 s) cover 24 to 72 units, so the fast ones
        // wrap. Sideways drift stays within 6 units and is not wrapped.
        mover.velocity = {2.0f + 4.0f * unit(random), 0.0f, unit(random) - 0.5f};
        mover.spin = {unit(random) - 0.5f, 2.0f * unit(random) - 1.0f, unit(random) - 0.5f};
        // The volumes lie between x = 0 and 60, so wrapping from 62 to -2 brings a body back just
        // ahead of them.
        mover.wrapAt = 62.0f;
        mover.wrapBy = 64.0f;
    }
    for (int i = 0; i < 600; ++i) world.step(0.02);
    return log;
}

long count(const std::vector<Event>& log, char what) {
    long n = 0;
    for (const auto& e : log) n += std::get<3>(e) == what ? 1 : 0;
    return n;
}

// Compares the totals first, which tell at a glance whether events are missing or merely shifted,
// then the events one by one. Order counts as well: two events swapped within one step are a
// mismatch.
void expectSameEvents(const std::vector<Event>& direct, const std::vector<Event>& bullet) {
    EXPECT_EQ(count(direct, 'e'), count(bullet, 'e'));
    EXPECT_EQ(count(direct, 'x'), count(bullet, 'x'));
    EXPECT_EQ(direct.size(), bullet.size());
    // Stops at the shorter log; the size check above already reports a difference in length.
    for (std::size_t i = 0; i < std::min(direct.size(), bullet.size()); ++i) {
        const auto& [step, self, other, what] = direct[i];
        EXPECT_EQ(direct[i], bullet[i]) << "event " << i << ": step " << step << " " << self << " " << what << " "
                                        << other << "; Bullet: step " << std::get<0>(bullet[i]) << " "
                                        << std::get<1>(bullet[i]) << " " << std::get<3>(bullet[i]) << " "
                                        << std::get<2>(bullet[i]);
        // One missing event shifts all that follow, so only the first mismatch is worth printing.
        if (direct[i] != bullet[i]) break;
    }
}

}  // namespace

TEST(PhysicsDirectTriggerTests, AgreeWithBulletOnEveryPairOfTheWalkingGrid) {
    const auto direct = runGrid(PairTest::Direct);
    const auto bullet = runGrid(PairTest::BulletFresh);
    // Two empty logs would agree as well, so the reference run must first prove that it produced
    // plenty of events.
    EXPECT_GT(count(bullet, 'e'), 2000);  // the layout keeps them busy
    EXPECT_GT(count(bullet, 'x'), 2000);
    expectSameEvents(direct, bullet);
}

TEST(PhysicsDirectTriggerTests, AgreeWithBulletForTurnedBoxesSpheresAndCapsules) {
    const auto direct = runMixed(PairTest::Direct);
    const auto bullet = runMixed(PairTest::BulletFresh);
    // The layout is random and sparser than the grid, hence the much lower bound.
    EXPECT_GT(count(bullet, 'e'), 100);
    expectSameEvents(direct, bullet);
}
