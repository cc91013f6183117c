// Walking, patrolling and sitting characters: one waypoint at a time with its
// arrival rule, the point loop, getting seated characters up, the delayed
// traffic start and the swaps between idle, walking and seated versions.

#include <gtest/gtest.h>

#include "CharactersTestWorld.h"
#include "engine/kits/AICarController.h"
#include "engine/kits/MinimapMarker.h"
#include "engine/physics/VehicleBody.h"
#include "engine/scene3d/ParticleSystem.h"
#include "game/characters/Idle2Walk.h"
#include "game/characters/Move_AI.h"
#include "game/characters/Patrol.h"
#include "game/characters/Patrolling_AI_Bot.h"
#include "game/characters/Walk2Sit.h"
#include "game/characters/onAi.h"
#include "game/characters/onai_car.h"
#include "game/characters/sit_bots.h"

using namespace chartest;
using game::Patrolling_AI_Bot;

namespace {

// --- Patrolling_AI_Bot ----------------------------------------------------------

class BotWorld : public CharacterWorld {
protected:
    // Builds a bot on a walker and fills in its fields before any frame has run, so they are in
    // place when the component starts. That start passes the stopping distance on to the agent, so
    // a test that wants another value gives it here.
    Patrolling_AI_Bot& bot(glm::vec3 at, std::vector<engine::Object*> route, bool start, float stopping = 1.0f) {
        engine::Object& o = walker("Bot", at);
        auto& b = o.addComponent<Patrolling_AI_Bot>();
        for (engine::Object* w : route) b.waypoints.push_back(w);
        b.start = start;
        b.stoping_distance = stopping;
        return b;
    }
};

TEST_F(BotWorld, WalksToItsCurrentWaypointAndStandsThereUntilMovedOn) {
    flatGround();
    engine::Object& w0 = point("W0", {8, 0, 0});
    engine::Object& w1 = point("W1", {8, 0, 10});
    // From x = -8 to 8 is 16 units, less the stopping distance of 1. At speed 2 that takes about
    // 7.5 s, so the 15 s limit below leaves ample room for speeding up and turning.
    Patrolling_AI_Bot& b = bot({-8, 0, 0}, {&w0, &w1}, true);
    run(2);
    EXPECT_FLOAT_EQ(b.agent->Speed, 2.0f) << "walk_speed unless the scene says otherwise";
    EXPECT_FLOAT_EQ(b.agent->StoppingDistance, 1.0f);
    engine::Animator& anim = animatorOf(b.object());
    EXPECT_TRUE(anim.getBool("walk")) << "on its way";
    EXPECT_FALSE(anim.getBool("run"));

    // The walk flag going off is the bot's sign of arrival, so the test waits for that and only
    // then measures the distance. The small extra 1e-3 absorbs float rounding at the edge of the
    // stopping distance.
    ASSERT_TRUE(runUntil([&] { return !anim.getBool("walk"); }, 15)) << "it never arrived";
    EXPECT_LE(glm::distance(b.transform().position(), w0.transform().position()), 1.0f + 1e-3f);
    const glm::vec3 arrived = b.transform().position();
    seconds(2);
    EXPECT_LT(glm::distance(b.transform().position(), arrived), 0.1f) << "arriving does not move it on";
    // The index is a plain field that the bot reads but does not advance by itself; it stands at
    // its waypoint until something else writes wp_no.
    EXPECT_EQ(b.wp_no, 0);

    b.wp_no = 1;  // the bot markers move it on
    run(2);
    EXPECT_TRUE(anim.getBool("walk"));
    ASSERT_TRUE(runUntil([&] { return !anim.getBool("walk"); }, 15));
    EXPECT_LE(glm::distance(b.transform().position(), w1.transform().position()), 1.0f + 1e-3f);
    EXPECT_FALSE(anyError());
}

TEST_F(BotWorld, RunningSetsRunAndLeavesWalkAsItWas) {
    flatGround();
    engine::Object& w0 = point("W0", {10, 0, 0});
    Patrolling_AI_Bot& b = bot({-10, 0, 0}, {&w0}, true);
    run(3);
    engine::Animator& anim = animatorOf(b.object());
    // Walk has to be on before run is switched on, or the later checks that it stays on would say
    // nothing.
    ASSERT_TRUE(anim.getBool("walk"));
    b.run = true;
    run(2);
    EXPECT_TRUE(anim.getBool("run"));
    EXPECT_TRUE(anim.getBool("walk")) << "only the flag in use is touched";
    ASSERT_TRUE(runUntil([&] { return !anim.getBool("run"); }, 15));
    EXPECT_TRUE(anim.getBool("walk")) << "arrival clears the flag in use only";
}

TEST_F(BotWorld, NotStartedItNeverSetsOutButItsFlagStillClearsNearTheWaypoint) {
    flatGround();
    engine::Object& far = point("Far", {10, 0, 0});
    Patrolling_AI_Bot& b = bot({-10, 0, 0}, {&far}, false);
    run(2);
    engine::Animator& anim = animatorOf(b.object());
    anim.setBool("walk", true);  // left on from before
    seconds(1);
    EXPECT_TRUE(anim.getBool("walk")) << "far from its waypoint and not started: nothing is set";
    EXPECT_LT(flatDistance(b.object(), {-10, 0, 0}), 0.05f) << "it never sets out";

    // The waypoint comes to the bot: at x = -9.5 it is 0.5 from the bot at -10, inside the
    // stopping distance of 1, so the arrival rule applies although start is false.
    far.transform().setPosition({-9.5f, 0, 0});
    run(1);
    EXPECT_FALSE(anim.getBool("walk")) << "within stoping_distance the flag clears even when not started";
}

TEST_F(BotWorld, ReplacingTheFirstWaypointRedirectsItInTheSameFrame) {
    flatGround();
    engine::Object& east = point("East", {15, 0, 0});
    engine::Object& north = point("North", {0, 0, 15});
    Patrolling_AI_Bot& b = bot({0, 0, 0}, {&east}, true);
    run(30);
    // Makes sure the bot is really on its way east before the route changes. Thirty frames at
    // speed 2 give at most 1 unit, and 0.3 allows for the time it needs to speed up.
    ASSERT_GT(b.transform().position().x, 0.3f);
    // Only the object in the slot changes while wp_no stays 0, so a bot that watched the index
    // alone would go on walking east.
    b.waypoints[0] = &north;
    run(1);
    EXPECT_EQ(b.agent->destination(), north.transform().position()) << "the new waypoint is asked for in that frame";
    seconds(3);
    EXPECT_GT(b.transform().position().z, 3.0f);
}

TEST_F(BotWorld, SwitchedBackOnItHeadsForItsWaypointAgainWhereverItWasSent) {
    flatGround();
    engine::Object& w = point("W", {10, 0, 0});
    Patrolling_AI_Bot& b = bot({-10, 0, 0}, {&w}, true);
    run(30);
    b.setEnabled(false);  // handed to another behaviour, which sends it elsewhere
    // While the bot is switched off the agent still obeys whoever sends it, which leaves a foreign
    // destination behind for the bot to replace.
    b.agent->setDestination({-10, 0, 10});
    seconds(2);
    b.setEnabled(true);
    run(1);
    // Neither the index nor the waypoint has changed since the bot last asked for it, so this
    // passes only if being switched on makes it ask again.
    EXPECT_EQ(b.agent->destination(), w.transform().position());
    // Even from the spot it was sent to, (-10, 0, 10), the waypoint is about 22.4 units off, or
    // some 11 s at speed 2, well within the 20 s allowed.
    ASSERT_TRUE(runUntil([&] { return !animatorOf(b.object()).getBool("walk"); }, 20));
    EXPECT_LE(glm::distance(b.transform().position(), w.transform().position()), 1.0f + 1e-3f);
}

TEST_F(BotWorld, TheInstanceIsTheBotCreatedLast) {
    flatGround();
    engine::Object& w = point("W", {0, 0, 5});
    Patrolling_AI_Bot& first = bot({-5, 0, 0}, {&w}, false);
    Patrolling_AI_Bot& second = bot({5, 0, 0}, {&w}, false);
    // No frame is run in this test, so Instance must be set when the component is created and not
    // when it starts.
    EXPECT_EQ(Patrolling_AI_Bot::Instance.get(), &second);
    EXPECT_NE(Patrolling_AI_Bot::Instance.get(), &first);
}

TEST_F(BotWorld, HoldwalkIsSetAtStart) {
    flatGround();
    engine::Object& w = point("W", {0, 0, 5});
    Patrolling_AI_Bot& b = bot({-5, 0, 0}, {&w}, false);
    // Set before the first frame because the flag is handed to the animator at start. The bot has
    // start off, which shows that holdwalk does not depend on it.
    b.holdwalk = true;
    run(1);
    EXPECT_TRUE(animatorOf(b.object()).getBool("holdwalk"));
}

// A bad route never crashes, never leaves a NaN and never leaves a character running on the spot.
struct BadRouteCase {
    const char* name;
    int routeLength;  // waypoints on the route
    // The index the bot begins with. It may lie outside the route on purpose: with two waypoints,
    // 0 and 1 are valid and 2 is one past the end.
    int wp_no;
    bool destroyFirst;
    glm::vec3 target;  // where waypoint 0 stands
    // Part of the expected message, enough to tell one fault from another without repeating the
    // whole text.
    const char* warning;
};

// Joins the bot fixture with gtest's parameter interface, so the cases can use bot(), point() and
// the log helpers as the plain tests do.
class BotBadRoute : public BotWorld, public ::testing::WithParamInterface<BadRouteCase> {};

TEST_P(BotBadRoute, StandsStillWithAWarning) {
    const BadRouteCase& c = GetParam();
    flatGround();
    std::vector<engine::Object*> route;
    for (int i = 0; i < c.routeLength; ++i) route.push_back(&point("W" + std::to_string(i), c.target));
    Patrolling_AI_Bot& b = bot({0, 0, 0}, route, true);
    b.wp_no = c.wp_no;
    engine::Animator& anim = animatorOf(b.object());
    // The flag is switched on by hand before the first frame. If it is off at the end, the bot has
    // cleared it; otherwise a bot that did nothing at all would pass.
    anim.setBool("walk", true);
    // Destroyed after it was put on the route and before the first frame, so the bot still has a
    // route of length 1, but its only entry no longer leads to an object.
    if (c.destroyFirst) world.destroy(*route[0]);
    // The case at x = 33 needs the time: at speed 2 even the full distance takes 16.5 s, and the
    // warning can come only when the agent has got as near as it can.
    seconds(20);
    const glm::vec3 p = b.transform().position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_FALSE(anim.getBool("walk")) << "not walking on the spot";
    EXPECT_TRUE(warned(c.warning)) << "expected a warning holding \"" << c.warning << "\"";
    EXPECT_FALSE(anyError());
}

// Three cases have an index outside the route, one an entry that is gone, and two a waypoint away
// from the floor. Those last two differ in how far: at x = 200 the destination is refused, while
// at x = 33 it is accepted but cannot be reached closely enough.
INSTANTIATE_TEST_SUITE_P(
    Faults, BotBadRoute,
    ::testing::Values(BadRouteCase{"NoWaypoints", 0, 0, false, {5, 0, 0}, "is not on its route of 0"},
                      BadRouteCase{"IndexPastTheEnd", 2, 2, false, {5, 0, 0}, "is not on its route of 2"},
                      BadRouteCase{"NegativeIndex", 1, -1, false, {5, 0, 0}, "is not on its route"},
                      BadRouteCase{"WaypointDestroyed", 1, 0, true, {5, 0, 0}, "unset or was destroyed"},
                      // Far off the floor: the mesh refuses it.
                      BadRouteCase{"WaypointFarOffTheMesh", 1, 0, false, {200, 0, 0}, "not on or near the navigation mesh"},
                      // Just off the floor's edge: the agent gets as near as the mesh lets it.
                      BadRouteCase{"WaypointJustOffTheMesh", 1, 0, false, {33, 0, 0}, "cannot get within"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Patrol -----------------------------------------------------------------------

TEST_F(CharacterWorld, APatrolRunsItsPointsInALoop) {
    flatGround();
    std::vector<engine::Object*> pts = {&point("P0", {10, 0, 0}), &point("P1", {10, 0, 10}), &point("P2", {0, 0, 10})};
    engine::Object& o = walker("Runner", {0, 0, 0});
    auto& patrol = o.addComponent<game::Patrol>();
    for (auto* p : pts) patrol.points.push_back(p);
    o.getComponent<engine::NavMeshAgent>()->Speed = 5.0f;

    // Record which point it comes closest to, in order, over two laps.
    std::vector<int> visits;
    // Six visits take 10 + 10 + 10 + 14.1 + 10 + 10, about 64 units, or 13 s at speed 5. The limit
    // of 30 s ends the loop if the runner gets stuck, and the comparison then shows how far it
    // came.
    for (int frame = 0; frame < 60 * 30 && visits.size() < 6; ++frame) {
        world.step(kFrame);
        // A point is noted when the runner is within 0.8 of it and it was not the last one noted.
        // The many frames spent near one point thus give a single entry, while the same point
        // counts again on the next lap.
        for (int i = 0; i < 3; ++i)
            if (flatDistance(o, pts[static_cast<std::size_t>(i)]->transform().position()) < 0.8f &&
                (visits.empty() || visits.back() != i))
                visits.push_back(i);
    }
    EXPECT_EQ(visits, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_FALSE(patrol.agent->AutoBraking) << "a patrol runs through its points";
}

TEST_F(CharacterWorld, APatrolWithoutPointsOrWithUnreachableOnesStaysPut) {
    flatGround();
    engine::Object& empty = walker("Empty", {0, 0, 0});
    empty.addComponent<game::Patrol>();
    engine::Object& lost = walker("Lost", {5, 0, 0});
    auto& patrol = lost.addComponent<game::Patrol>();
    patrol.points = {&point("Far1", {300, 0, 0}), &point("Far2", {0, 0, 300})};
    // Counts the refusals logged so far, so that two moments can be compared; that the warning
    // appeared at all would not show whether the patrol keeps asking.
    auto refusals = [&] {
        std::size_t n = 0;
        for (const auto& r : log->records())
            if (r.message.find("not on or near the navigation mesh") != std::string::npos) ++n;
        return n;
    };
    // Ten frames are enough for both far points to be tried and refused. Two more seconds must add
    // nothing, or the log would fill up for as long as the scene runs.
    run(10);
    const std::size_t afterOneLap = refusals();
    seconds(2);
    EXPECT_LT(flatDistance(empty, {0, 0, 0}), 0.05f);
    EXPECT_LT(flatDistance(lost, {5, 0, 0}), 0.05f);
    EXPECT_TRUE(warned("no points to walk"));
    EXPECT_TRUE(warned("none of its points can be walked to"));
    EXPECT_EQ(refusals(), afterOneLap) << "one lap of refusals, then it stops asking";
}

// --- Move_AI ----------------------------------------------------------------------

TEST_F(CharacterWorld, MoveAiGetsTheSittersAndTheStanderUpAndRunning) {
    flatGround();
    engine::Object& p = point("P", {10, 0, 0});
    // Prepares a character with its mover and patrol switched off, so that finding them on
    // afterwards is the work of Move_AI. The standing character is built the same way and differs
    // only in the field it is put in.
    auto makeSitter = [&](const std::string& name, glm::vec3 at) -> engine::Object& {
        engine::Object& o = walker(name, at);
        o.getComponent<engine::NavMeshAgent>()->Speed = 4.0f;
        auto& mover = o.addComponent<engine::CharacterMover>();
        mover.setEnabled(false);
        auto& patrol = o.addComponent<game::Patrol>();
        patrol.points = {&p};
        patrol.setEnabled(false);
        return o;
    };
    engine::Object& s1 = makeSitter("Sitter1", {0, 0, 3});
    engine::Object& s2 = makeSitter("Sitter2", {0, 0, -3});
    engine::Object& stander = makeSitter("Stander", {-3, 0, 0});
    engine::Object& group = world.createObject("Group");
    auto& m = group.addComponent<game::Move_AI>();
    m.Sitting_Ai = {&s1, &s2};
    m.Standing_Ai = &stander;

    run(1);
    for (engine::Object* o : {&s1, &s2}) {
        engine::Animator& a = animatorOf(*o);
        EXPECT_FALSE(a.getBool("sit")) << o->name();
        EXPECT_TRUE(a.getBool("run")) << o->name();
        EXPECT_FALSE(a.getBool("talking")) << o->name();
    }
    EXPECT_TRUE(animatorOf(stander).getBool("run"));
    // This test never sets talking itself: the flag is still on here after the very frame in which
    // the two sitters lost theirs.
    EXPECT_TRUE(animatorOf(stander).getBool("talking")) << "the standing character's talking flag is left alone";
    for (engine::Object* o : {&s1, &s2, &stander}) {
        EXPECT_TRUE(o->getComponent<engine::CharacterMover>()->enabled()) << o->name();
        EXPECT_TRUE(o->getComponent<game::Patrol>()->enabled()) << o->name();
    }
    seconds(2);
    // Two seconds at speed 4 are 8 units at most; asking for 2 leaves time to speed up and still
    // rules out a character that runs on the spot.
    EXPECT_GT(s1.transform().position().x, 2.0f) << "off on its route";
}

// --- onAi / onai_car --------------------------------------------------------------

class TrafficWorld : public CharacterWorld {
protected:
    // Builds a car at rest: driver, map marker and onAi are switched off and the effect is
    // inactive. Whatever is on later was switched on by the start sequence, which is what the
    // tests look at.
    engine::Object& car(const std::string& name, glm::vec3 at, engine::Object& goal, float startwait) {
        engine::Object& o = world.createObject(name);
        o.transform().setPosition(at);
        o.addComponent<engine::Rigidbody>().Mass = 1200.0f;
        auto& body = o.addComponent<engine::BoxCollider>();
        body.Size = {1.8f, 1.0f, 4.2f};
        // A box 1 high centred at 0.9 reaches from 0.4 to 1.4 above the car's origin, which leaves
        // the space underneath free for the wheels.
        body.Centre = {0, 0.9f, 0};
        o.addComponent<engine::VehicleBody>();
        auto& driver = o.addComponent<engine::AICarController>();
        driver.Route = {&goal};
        driver.setEnabled(false);
        o.addComponent<engine::MinimapMarker>().setEnabled(false);
        auto& starter = o.addComponent<game::onAi>();
        starter.startwait = startwait;
        starter.setEnabled(false);
        engine::Object& effect = world.createObject("Effect", &o);
        effect.setActive(false);
        starter.Layerparticle = &effect;
        return o;
    }
    // The slab is 1 thick and centred at y = -0.5, so its upper face lies at y = 0, the height the
    // cars and waypoints are placed by.
    void road() {
        engine::Object& r = world.createObject("Road");
        r.transform().setPosition({0, -0.5f, 0});
        r.addComponent<engine::BoxCollider>().Size = {200, 1, 200};
    }
};

TEST_F(TrafficWorld, AnAiCarSetsOffItsStartWaitAfterItsStarterStarts) {
    road();
    engine::Object& goal = point("Goal", {0, 0, 80});
    engine::Object& c = car("Car", {0, 0.5f, 0}, goal, 1.5f);
    engine::Object& starterObject = world.createObject("Starter");
    // Switched off before onai_car is added, so the component cannot start during the first
    // second; the moment of setActive(true) is where the sequence begins.
    starterObject.setActive(false);
    starterObject.addComponent<game::onai_car>().car = &c;
    auto* driver = c.getComponent<engine::AICarController>();
    auto* starter = c.getComponent<game::onAi>();

    seconds(1);
    EXPECT_FALSE(driver->enabled()) << "nothing starts before the starter is switched on";
    starterObject.setActive(true);
    run(1);
    EXPECT_TRUE(starter->enabled()) << "onai_car switches the waiting onAi on at its start";
    // The delayed call is scheduled at onAi's start, the frame after; it is due 1.5 s later.
    seconds(1.4);
    // One frame and 1.4 s have passed since the starter was switched on, about 1.42 s, which is
    // short of the 1.5 s wait. The next 0.2 s takes it to about 1.62 s, past it.
    EXPECT_FALSE(driver->enabled());
    EXPECT_FALSE(c.transform().find("Effect")->object().activeSelf());
    seconds(0.2);
    EXPECT_TRUE(driver->enabled());
    EXPECT_TRUE(c.transform().find("Effect")->object().activeSelf());
    EXPECT_TRUE(c.getComponent<engine::MinimapMarker>()->enabled());
    EXPECT_FALSE(starter->enabled()) << "the starter switches itself off";
    seconds(3);
    EXPECT_GT(c.transform().position().z, 3.0f) << "the car drives its route";
}

TEST_F(TrafficWorld, AStarterWithNoCarWarnsAndNothingStarts) {
    engine::Object& s = world.createObject("Starter");
    s.addComponent<game::onai_car>();
    // The component's start is where the missing car is noticed, so frames have to run before the
    // warning can be looked for.
    run(2);
    EXPECT_TRUE(warned("no car is set"));
    EXPECT_FALSE(anyError());
}

// --- sit_bots, Idle2Walk, Walk2Sit --------------------------------------------

class SwapWorld : public CharacterWorld {
protected:
    // A trigger box that stands on the ground: with the default height of 3 its centre at 1.5
    // makes it reach from 0 to 3 above the given point. Characters pass through it and are only
    // noticed.
    engine::Object& volume(const std::string& name, glm::vec3 at, glm::vec3 size = {3, 3, 3}) {
        engine::Object& v = world.createObject(name);
        v.transform().setPosition(at);
        auto& box = v.addComponent<engine::BoxCollider>();
        box.Size = size;
        box.IsTrigger = true;
        box.Centre = {0, 1.5f, 0};
        return v;
    }
    engine::Object& figure(const std::string& name, bool active) {
        engine::Object& o = world.createObject(name);
        o.setActive(active);
        return o;
    }
};

TEST_F(SwapWorld, ASeatTakesOnlyTheWalkerItWaitsForByItsExactName) {
    flatGround();
    engine::Object& seatArea = volume("Seat", {6, 0, 0});
    engine::Object& seated = figure("Seated Anna", false);
    auto& seat = seatArea.addComponent<game::sit_bots>();
    seat.sit_model = &seated;
    // This is the component's own field and holds the name of the walker the seat waits for; the
    // object carrying it is still called "Seat".
    seat.name = "Anna";

    engine::Object& copy = walker("Anna (1)", {0, 0, 1.0f}, true);
    engine::Object& wrongTag = walker("Anna", {0, 0, -1.0f}, true);
    // Each of the two fails one condition alone: this one has the right name without the tag, the
    // other has a suffix on its name. If either sat down, it would be clear which test was
    // missing.
    wrongTag.setTag("Untagged");
    for (engine::Object* o : {&copy, &wrongTag}) {
        auto& patrol = o->addComponent<game::Patrol>();
        // Their goals at x = 12 lie behind the seat, whose box covers x from 4.5 to 7.5 and z from
        // -1.5 to 1.5. Walking straight at z = 1 or z = -1, both pass through it and do not merely
        // stop in front.
        patrol.points = {&point("Beyond " + o->name(), {12, 0, o->transform().position().z})};
    }
    seconds(8);
    EXPECT_TRUE(copy.activeSelf()) << "a copy with a suffix is not seated";
    EXPECT_TRUE(wrongTag.activeSelf()) << "only characters tagged AI_Bot sit";
    EXPECT_FALSE(seated.activeSelf());

    engine::Object& anna = walker("Anna", {0, 0, 0}, true);
    auto& patrol = anna.addComponent<game::Patrol>();
    patrol.points = {&point("Chair", {6, 0, 0})};
    ASSERT_TRUE(runUntil([&] { return !anna.activeSelf(); }, 8)) << "she never reached the seat";
    EXPECT_TRUE(seated.activeSelf());
}

TEST_F(SwapWorld, IdlePassengersStartWalkingWhileAnythingStaysAtTheStop) {
    flatGround();
    engine::Object& stop = volume("BusStop", {0, 0, 8});
    auto& swap = stop.addComponent<game::Idle2Walk>();
    engine::Object& idle0 = figure("Idle0", true);
    engine::Object& idle1 = figure("Idle1", true);
    engine::Object& walk0 = figure("Walk0", false);
    engine::Object& walk1 = figure("Walk1", false);
    // The two lists belong together by position: the idle figure at an index is switched off and
    // the walking one at the same index is switched on.
    swap.IdlePassangers = {&idle0, &idle1};
    swap.WalkPassangers = {&walk0, &walk1};

    // The player's car counts as much as anyone: there is no tag test.
    engine::Object& car = world.createObject("Car");
    car.setTag("PlayerCar");
    car.transform().setPosition({0, 1, 0});
    car.addComponent<engine::BoxCollider>().Size = {2, 1, 4};
    // Kinematic, so neither gravity nor contacts move the car and it stays exactly where the test
    // puts it.
    car.addComponent<engine::Rigidbody>().IsKinematic = true;
    run(5);
    EXPECT_TRUE(idle0.activeSelf());
    // The stop's box covers z from 6.5 to 9.5. The car is 4 long, so at z = 0 it ended at 2, well
    // outside, and at z = 8 it reaches from 6 to 10 and overlaps.
    car.transform().setPosition({0, 1, 8});
    run(3);
    EXPECT_FALSE(idle0.activeSelf());
    EXPECT_FALSE(idle1.activeSelf());
    EXPECT_TRUE(walk0.activeSelf());
    EXPECT_TRUE(walk1.activeSelf());
    walk1.setActive(false);  // repeated swaps change nothing else; the pairs are put back as the swap says
    run(3);
    EXPECT_TRUE(walk1.activeSelf());
}

TEST_F(SwapWorld, UnequalPassengerListsSwapThePairsAndWarnOnce) {
    engine::Object& stop = world.createObject("BusStop");
    auto& swap = stop.addComponent<game::Idle2Walk>();
    engine::Object& idle0 = figure("Idle0", true);
    engine::Object& idle1 = figure("Idle1", true);
    engine::Object& walk0 = figure("Walk0", false);
    swap.IdlePassangers = {&idle0, &idle1};
    swap.WalkPassangers = {&walk0};
    // Called directly, without a trigger or a frame, and twice in a row: only the second call can
    // show that the warning is not repeated. With 2 idle and 1 walking figure, index 0 is the only
    // pair.
    swap.WalkPlayers();
    swap.WalkPlayers();
    EXPECT_FALSE(idle0.activeSelf());
    EXPECT_TRUE(walk0.activeSelf());
    EXPECT_TRUE(idle1.activeSelf()) << "no partner, left alone";
    EXPECT_EQ(log->count("Idle2Walk on \"BusStop\": 2 idle passengers but 1 walking ones; only the pairs are swapped"), 1u);
}

TEST_F(SwapWorld, SeatedPassengersAppearWhenAnythingEnters) {
    flatGround();
    engine::Object& seats = volume("Seats", {0, 0, 6});
    auto& sit = seats.addComponent<game::Walk2Sit>();
    engine::Object& a = figure("SeatedA", false);
    engine::Object& b = figure("SeatedB", false);
    sit.SitInPassanger = {&a, &b};
    engine::Object& someone = walker("Passer-by", {0, 0, 0}, true);
    // Without the tag a seat of the sit_bots kind would ignore this walker; here it must be enough
    // that something enters.
    someone.setTag("Untagged");
    auto& patrol = someone.addComponent<game::Patrol>();
    patrol.points = {&point("There", {0, 0, 12})};
    ASSERT_TRUE(runUntil([&] { return a.activeSelf(); }, 8));
    // Read in the same frame in which the first figure appeared, so the whole list has to be
    // switched on together and not one figure per visitor.
    EXPECT_TRUE(b.activeSelf());
}

}  // namespace
