// Trigger events: their order and counts, who receives them, what the other
// side is told, and the rules for pairs, disabled colliders and deactivated
// or destroyed objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "PhysicsProbe.h"
#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/TriggerRelay.h"
#include "support/TestComponents.h"

using namespace physics_test;
using engine::Object;
using engine::World;

namespace {

// Walks its character mover along +Z at a fixed speed, pressed down by a little gravity.
class WalkForward : public engine::Component {
public:
    // Metres per second. At the default of 3, one second of frames carries the walker 3 m along
    // +Z; the frame counts and gate positions in the tests below follow from that.
    float speed = 3.0f;
    void onUpdate() override {
        // Both parts of the move are scaled by the frame time, so the distance depends on the time
        // passed and not on the number of frames. The downward part is a constant 1 m/s and does
        // not build up as a real fall would.
        const float dt = world().time().deltaTime();
        if (auto* m = getComponent<engine::CharacterMover>()) m->move({0, -1.0f * dt, speed * dt});
    }
};

// Records "label:event@step" so that the step of each event can be checked.
class StepProbe : public engine::Component {
public:
    // Used in failure messages only. It stays out of the recorded events so that the lists of two
    // probes can be compared directly.
    std::string label;
    std::vector<std::pair<std::string, std::size_t>> seen;
    void onTriggerEnter(const engine::Contact&) override { note("enter"); }
    void onTriggerStay(const engine::Contact&) override { note("stay"); }
    void onTriggerExit(const engine::Contact&) override { note("exit"); }

private:
    // The step counter is read while the event is being delivered. Events of the same physics step
    // therefore carry the same number, which is how an enter and its first stay can be matched.
    void note(const char* what) { seen.emplace_back(what, world().system<engine::PhysicsSystem>()->stepCount()); }
};

// A frame is not a physics step: 180 frames make 3 s, so a frame lasts 1/60 s, while a step lasts
// 0.02 s. Six frames thus hold about five steps, and event counts must not be read as frame
// counts.
void runFrames(World& world, int frames) {
    for (int i = 0; i < frames; ++i) world.step(kFrame);
}

// One enter, then a stay on every physics step from the entering step up to
// the step before the exit, then one exit.
void expectEnterStaysExit(const StepProbe& probe) {
    // An enter, one stay and an exit make three events at least. The check also guards front() and
    // back(), which are undefined on an empty vector. A failed ASSERT leaves only this helper; the
    // calling test carries on.
    ASSERT_GE(probe.seen.size(), 3u) << probe.label;
    EXPECT_EQ(probe.seen.front().first, "enter") << probe.label;
    EXPECT_EQ(probe.seen.back().first, "exit") << probe.label;
    const std::size_t enterStep = probe.seen.front().second;
    const std::size_t exitStep = probe.seen.back().second;
    // The first stay belongs to the same step as the enter, so counting starts there and not one
    // later. An enter at step 60 must be followed by stays at 60, 61, 62 and so on; if the last
    // stay is at 106, the exit is due at 107.
    std::size_t expectedStep = enterStep;
    // Skips the first and last entries, which were checked above. Writing i + 1 < size avoids
    // subtracting from an unsigned size.
    for (std::size_t i = 1; i + 1 < probe.seen.size(); ++i) {
        EXPECT_EQ(probe.seen[i].first, "stay") << probe.label << " event " << i;
        EXPECT_EQ(probe.seen[i].second, expectedStep) << probe.label << " event " << i;
        ++expectedStep;
    }
    EXPECT_EQ(exitStep, expectedStep) << probe.label << ": the exit comes on the step after the last stay";
}

// The gate spans z 4 to 6 and the walker starts at z 0. With its radius of 0.4 the capsule
// overlaps the gate from about z 3.6 to 6.4, roughly 1.2 s to 2.1 s into the walk, and the run
// ends near z 9. Changing the speed, the gate or the frame count means working these out again.
TEST(PhysicsTriggers, CharacterWalkingThroughABoxGetsEnterStaysExitInOrder) {
    World world;
    makeFloor(world);
    Object& gate = makeBox(world, "Gate", {0, 1, 5}, {2, 2, 2}, true);
    gate.setTag("Checkpoint");
    Object& walker = makeWalker(world, "Walker", {0, 0.01f, 0});
    walker.addComponent<WalkForward>();
    auto& gateProbe = gate.addComponent<StepProbe>();
    gateProbe.label = "gate";
    auto& walkerProbe = walker.addComponent<StepProbe>();
    walkerProbe.label = "walker";
    // StepProbe keeps only names and steps, so a PhysicsProbe on each side collects the contacts
    // that are checked at the end.
    auto& tags = gate.addComponent<PhysicsProbe>();
    auto& otherTags = walker.addComponent<PhysicsProbe>();

    runFrames(world, 180);  // 3 s at 3 m/s: well past the gate

    expectEnterStaysExit(gateProbe);
    expectEnterStaysExit(walkerProbe);
    EXPECT_EQ(gateProbe.seen, walkerProbe.seen) << "both sides hear the same events on the same steps";
    // The overlap lasts while the capsule (radius 0.4) is within the 2 m box: about 2.8 m at 3 m/s.
    const double seconds = double(gateProbe.seen.back().second - gateProbe.seen.front().second) * 0.02;
    // 2.8 m at 3 m/s is about 0.93 s, or some 47 steps. The tolerance of 0.1 s is worth five
    // steps, which leaves room for the overlap starting or ending between two steps.
    EXPECT_NEAR(seconds, 2.8 / 3.0, 0.1);
    EXPECT_GT(walker.transform().position().z, 7.0f) << "a trigger does not block";

    // Without this check the loop below would pass on an empty list, having tested nothing.
    ASSERT_FALSE(tags.contacts.empty());
    for (const auto& c : tags.contacts) {
        EXPECT_EQ(c.tag, "Player");
        EXPECT_EQ(c.object.get(), &walker);
        // The mover itself is reported as the collider of the walker's side, so a receiver gets a
        // collider even though the other object is moved by a mover. The next check covers the
        // receiver's own collider.
        EXPECT_EQ(c.collider.get(), walker.getComponent<engine::CharacterMover>());
        EXPECT_EQ(c.own.get(), gate.getComponent<engine::BoxCollider>());
        EXPECT_FALSE(c.rigidbody) << "a mover is not a rigid body";
    }
    ASSERT_FALSE(otherTags.contacts.empty());
    for (const auto& c : otherTags.contacts) {
        EXPECT_EQ(c.tag, "Checkpoint");
        EXPECT_EQ(c.object.get(), &gate);
        EXPECT_TRUE(c.compareTag("Checkpoint"));
    }
}

// What is on each side of a pair, and whether the pair makes trigger events.
enum class Side { StaticSolid, StaticTrigger, DynamicBody, KinematicBody, KinematicTrigger, Mover };

struct PairCase {
    // Becomes the last part of the test's name, so it must be unique in the list and made of
    // letters and digits, as GoogleTest requires.
    const char* name;
    Side a, b;
    // Applies to both sides: either both hear the overlap or neither does.
    bool events;
};

// Builds one side of a pair around the given point. The two static kinds are plain boxes without a
// Rigidbody; what separates them is the trigger flag alone.
Object& makeSide(World& world, Side side, const std::string& name, glm::vec3 at) {
    switch (side) {
        case Side::StaticSolid: return makeBox(world, name, at, {1, 1, 1});
        case Side::StaticTrigger: return makeBox(world, name, at, {1, 1, 1}, true);
        case Side::DynamicBody:
        case Side::KinematicBody:
        case Side::KinematicTrigger: {
            // The three body kinds share this code. The trigger flag is set for KinematicTrigger
            // alone, and below IsKinematic is set for everything but DynamicBody.
            Object& o = makeBox(world, name, at, {1, 1, 1}, side == Side::KinematicTrigger);
            auto& rb = o.addComponent<engine::Rigidbody>();
            // There is no floor in the pair tests, so gravity would pull a dynamic body down and
            // away from the other side.
            rb.UseGravity = false;
            rb.IsKinematic = side != Side::DynamicBody;
            return o;
        }
        case Side::Mover: {
            // A walker is placed by its feet, as the starts at y 0.01 elsewhere show. Lowering it
            // by 0.9 lets the capsule reach through the box around y 5 instead of standing at its
            // centre.
            Object& o = makeWalker(world, name, at - glm::vec3(0, 0.9f, 0));
            return o;
        }
    }
    // The switch returns for each listed Side, so this is reached only by a value outside the
    // enum. It gives a bare object with no collider.
    return world.createObject(name);
}

class PhysicsTriggerPairs : public ::testing::TestWithParam<PairCase> {};

// The two centres are 0.3 m apart and the boxes 1 m wide, so the sides overlap from the very first
// step and nothing has to move. Whether events come then depends on the kinds alone.
TEST_P(PhysicsTriggerPairs, NeedATriggerAndABodyOrMover) {
    // The journal is shared by all tests in the process, so entries left by an earlier test would
    // be counted here.
    journal().clear();
    World world;
    const PairCase& c = GetParam();
    Object& a = makeSide(world, c.a, "A", {0, 5, 0});
    Object& b = makeSide(world, c.b, "B", {0, 5, 0.3f});
    probe(a, "a");
    probe(b, "b");
    runFrames(world, 10);
    // Exactly one enter per side, also when both sides are triggers: a pair of triggers is still
    // one overlap and must not be reported twice.
    const int expected = c.events ? 1 : 0;
    EXPECT_EQ(countOf("a:enter:B"), expected);
    EXPECT_EQ(countOf("b:enter:A"), expected);
    // Ten frames hold about eight physics steps, so more than three stays is a loose lower bound
    // that does not depend on the exact step count.
    if (c.events) EXPECT_GT(countOf("a:stay:B"), 3);
    else EXPECT_EQ(countOf("a:stay:B"), 0);
}

// The first two cases have a trigger but neither a body nor a mover, and the last two have a mover
// or a body but no trigger; all four stay silent. The other five meet both conditions. In the two
// BodyTrigger cases one object meets both by itself, so even a static solid is enough on the other
// side.
INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsTriggerPairs,
    ::testing::Values(PairCase{"StaticTriggerAndStaticSolid", Side::StaticTrigger, Side::StaticSolid, false},
                      PairCase{"TwoStaticTriggers", Side::StaticTrigger, Side::StaticTrigger, false},
                      PairCase{"StaticTriggerAndDynamicBody", Side::StaticTrigger, Side::DynamicBody, true},
                      PairCase{"StaticTriggerAndKinematicBody", Side::StaticTrigger, Side::KinematicBody, true},
                      PairCase{"StaticTriggerAndMover", Side::StaticTrigger, Side::Mover, true},
                      PairCase{"BodyTriggerAndStaticSolid", Side::KinematicTrigger, Side::StaticSolid, true},
                      PairCase{"BodyTriggerAndStaticTrigger", Side::KinematicTrigger, Side::StaticTrigger, true},
                      PairCase{"StaticSolidAndMover", Side::StaticSolid, Side::Mover, false},
                      PairCase{"KinematicBodyAndStaticSolid", Side::KinematicBody, Side::StaticSolid, false}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(PhysicsTriggers, EventsGoToTheBodysObjectToo) {
    // A trigger on a child of a body: both the child's and the body's components hear it.
    journal().clear();
    World world;
    // The car has a Rigidbody but no collider of its own. Whatever its probe hears must have come
    // up from the bumper.
    Object& car = world.createObject("Car");
    car.transform().setPosition({0, 5, 0});
    auto& rb = car.addComponent<engine::Rigidbody>();
    rb.UseGravity = false;
    Object& bumper = world.createObject("Bumper", &car);
    bumper.addComponent<engine::BoxCollider>().IsTrigger = true;
    // The post has no body, so the pair makes events only because the bumper counts as part of its
    // parent's body.
    Object& post = makeBox(world, "Post", {0, 5, 0.2f}, {0.5f, 2, 0.5f});
    probe(car, "car");
    probe(bumper, "bumper");
    probe(post, "post");
    runFrames(world, 3);
    EXPECT_EQ(countOf("car:enter:Post"), 1);
    EXPECT_EQ(countOf("bumper:enter:Post"), 1);
    // The other side is told the object that holds the collider, Bumper, and not Car. The body is
    // still reachable through the contact's rigidbody, which the last check compares with the
    // car's.
    EXPECT_EQ(countOf("post:enter:Bumper"), 1);
    ASSERT_FALSE(post.getComponent<PhysicsProbe>()->contacts.empty());
    EXPECT_EQ(post.getComponent<PhysicsProbe>()->contacts[0].rigidbody.get(), &rb);
}

// Something that happens to a walker standing inside a trigger, and how to undo it.
struct InterruptCase {
    const char* name;
    // Called between two frames, so the change happens outside event delivery. Both lambdas get
    // the same two objects, the walker first and the zone second.
    std::function<void(World&, Object& walker, Object& zone)> interrupt;
    std::function<void(World&, Object& walker, Object& zone)> restore;  // null: cannot come back
};

class PhysicsTriggerInterrupts : public ::testing::TestWithParam<InterruptCase> {};

// The walker starts inside the zone and never moves, so whatever ends or starts the overlap is the
// interruption or its undoing. Each case runs in three stages: enter, interrupted, and back again
// where that is possible.
TEST_P(PhysicsTriggerInterrupts, EndTheOverlapWithoutExitAndCanEnterAgain) {
    journal().clear();
    World world;
    makeFloor(world);
    Object& zone = makeBox(world, "Zone", {0, 1, 0}, {4, 2, 4}, true);
    Object& walker = makeWalker(world, "Walker", {0, 0.01f, 0});
    probe(zone, "zone");
    runFrames(world, 6);
    // The later counts build on this first enter. Without it a zone that never reacted would pass
    // the checks for silence.
    ASSERT_EQ(countOf("zone:enter:Walker"), 1);

    GetParam().interrupt(world, walker, zone);
    // Stays have already been counted by now, so the check needs a baseline. Exits need none, as
    // there must not be one at any time.
    const int staysBefore = countOf("zone:stay:Walker");
    runFrames(world, 12);
    EXPECT_EQ(countOf("zone:exit:Walker"), 0) << "no exit for an interrupted overlap";
    EXPECT_EQ(countOf("zone:stay:Walker"), staysBefore) << "no stays while interrupted";
    // The pair must be forgotten and not just muted. If it were still remembered, coming back
    // would look like a continued overlap and give no second enter.
    EXPECT_EQ(world.system<engine::PhysicsSystem>()->triggerOverlapCount(), 0u);

    // An empty std::function tests as false. In the destroyed case the walker reference no longer
    // names a live object, so the test has to stop before it is used again.
    if (!GetParam().restore) return;
    GetParam().restore(world, walker, zone);
    runFrames(world, 6);
    EXPECT_EQ(countOf("zone:enter:Walker"), 2) << "back in the volume, it enters again";
    EXPECT_EQ(countOf("zone:exit:Walker"), 0);
}

// The interruptions cover both sides at two levels, a single component switched off and the whole
// object deactivated. Destroying the walker is the one that cannot be undone, hence its null
// restore.
INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsTriggerInterrupts,
    ::testing::Values(
        InterruptCase{"MoverDisabled",
                      [](World&, Object& w, Object&) { w.getComponent<engine::CharacterMover>()->setEnabled(false); },
                      [](World&, Object& w, Object&) { w.getComponent<engine::CharacterMover>()->setEnabled(true); }},
        InterruptCase{"WalkerDeactivated", [](World&, Object& w, Object&) { w.setActive(false); },
                      [](World&, Object& w, Object&) { w.setActive(true); }},
        InterruptCase{"TriggerColliderDisabled",
                      [](World&, Object&, Object& z) { z.getComponent<engine::BoxCollider>()->setEnabled(false); },
                      [](World&, Object&, Object& z) { z.getComponent<engine::BoxCollider>()->setEnabled(true); }},
        InterruptCase{"TriggerObjectDeactivated", [](World&, Object&, Object& z) { z.setActive(false); },
                      [](World&, Object&, Object& z) { z.setActive(true); }},
        InterruptCase{"WalkerDestroyed", [](World& world, Object& w, Object&) { world.destroy(w); }, nullptr}),
    [](const auto& tp) { return std::string(tp.param.name); });

// The zone spans z 2 to 4 and 120 frames carry the walker to about z 6. The limit of 4.5 lies past
// 4.4, where a capsule of radius 0.4 has fully left the zone, so the walk did cover all of it.
TEST(PhysicsTriggers, ADisabledTriggerNeverReacts) {
    journal().clear();
    World world;
    makeFloor(world);
    Object& zone = makeBox(world, "Zone", {0, 1, 3}, {2, 2, 2}, true);
    zone.getComponent<engine::BoxCollider>()->setEnabled(false);
    Object& walker = makeWalker(world, "Walker", {0, 0.01f, 0});
    walker.addComponent<WalkForward>();
    probe(zone, "zone");
    probe(walker, "walker");
    runFrames(world, 120);
    EXPECT_GT(walker.transform().position().z, 4.5f) << "the walker went through the zone";
    EXPECT_TRUE(entriesOf("zone").empty());
    EXPECT_TRUE(entriesOf("walker").empty());
}

TEST(PhysicsTriggers, TurningIntoATriggerAtRunTimeStartsReporting) {
    journal().clear();
    World world;
    Object& zone = makeBox(world, "Zone", {0, 1, 0}, {4, 2, 4});
    // The walker starts inside a box that is still solid. It has no WalkForward, so nothing asks
    // its mover to move and it stays in the volume although there is no floor.
    makeWalker(world, "Walker", {0, 0.2f, 0});
    probe(zone, "zone");
    runFrames(world, 4);
    EXPECT_EQ(countOf("zone:enter:Walker"), 0);
    // The flag is written and no other call follows. The physics has to pick the change up by
    // itself, and report an overlap that existed before it as a new enter.
    zone.getComponent<engine::BoxCollider>()->IsTrigger = true;
    runFrames(world, 4);
    EXPECT_EQ(countOf("zone:enter:Walker"), 1);
}

TEST(PhysicsTriggers, ACallbackThatDeactivatesTheOtherSideStopsItsDelivery) {
    // The zone switches the walker off in its enter hook: the walker hears nothing afterwards.
    journal().clear();
    World world;
    Object& zone = makeBox(world, "Zone", {0, 1, 0}, {4, 2, 4}, true);
    Object& walker = makeWalker(world, "Walker", {0, 0.2f, 0});
    struct SwitchOff : engine::Component {
        engine::ObjectRef target;
        // Runs in the middle of delivery, when the walker's own enter is still to come. The empty
        // list checked below also depends on the zone being served first; in the other order the
        // walker would already have an entry.
        void onTriggerEnter(const engine::Contact&) override { target->setActive(false); }
    };
    zone.addComponent<SwitchOff>().target = walker.ref();
    probe(walker, "walker");
    runFrames(world, 6);
    EXPECT_FALSE(walker.activeInHierarchy());
    EXPECT_TRUE(entriesOf("walker").empty());
}

TEST(PhysicsTriggers, ARelayPassesOnlyItsTagsEventsToItsListenersAndTheLog) {
    // This is the journal of testing_support, which the Recorder below writes to. It is cleared so
    // that the final count sees this test's calls only.
    testing_support::clearJournal();
    auto cap = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(cap);
    World world;
    makeFloor(world);
    Object& gate = makeBox(world, "Gate", {0, 1, 3}, {2, 2, 1}, true);
    auto& relay = gate.addComponent<engine::TriggerRelay>();
    relay.Tag = "Player";
    relay.EnterLog = "gate: in";
    relay.ExitLog = "gate: out";
    // The listener sits on an object of its own without a collider, so a Ping can reach it only
    // through the relay's binding.
    auto& listener = world.createObject("Listener").addComponent<testing_support::Recorder>();
    listener.label = "listener";
    engine::MethodBinding ping;
    // The binding names its target by component and its method by text. Both have to match the
    // Recorder, or the call would not show up in the journal.
    ping.target = engine::Ref<engine::Component>(&listener);
    ping.method = "Ping";
    relay.OnEnter.push_back(ping);

    Object& enemy = makeWalker(world, "Enemy", {2, 0.01f, 0});
    enemy.setTag("Enemy");
    enemy.transform().setPosition({0, 0.01f, 0});
    enemy.addComponent<WalkForward>();
    // The gate spans z 2.5 to 3.5. In 150 frames, 2.5 s, the walker covers about 7.5 m and is well
    // clear of it, so the first pass holds a complete enter and exit for the relay to ignore.
    runFrames(world, 150);
    EXPECT_EQ(relay.enters(), 0) << "another tag is ignored";
    EXPECT_FALSE(cap->contains("gate: in"));

    // The same object goes through again with only its tag changed, which shows that the tag
    // decides. It is changed outside the gate, and the jump back to the start happens between
    // frames, so only the walk crosses the trigger.
    enemy.setTag("Player");
    enemy.transform().setPosition({0, 0.01f, 0});
    runFrames(world, 150);
    EXPECT_EQ(relay.enters(), 1);
    EXPECT_EQ(relay.exits(), 1);
    EXPECT_EQ(cap->count("gate: in"), 1u);
    EXPECT_EQ(cap->count("gate: out"), 1u);
    const auto& seen = testing_support::journal();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "listener:Ping"), 1) << "the bound method ran once";
}

}  // namespace
