// Navigation: the mesh built from surfaces and obstacles, agents walking
// around obstacles to their destination and reporting their progress,
// stopping, braking, warps, and the bad-input cases.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/AgentRoute.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"

using engine::NavMeshAgent;
using engine::NavigationSystem;
using engine::Object;
using engine::World;

namespace {

// Steps small worlds at 60 frames a second and checks what the navigation mesh, its agents and a
// waypoint route do in them. The fixture supplies a floor with a wall. Tests add agents or
// obstacles, step so that the mesh exists and the agents stand on it, then set a destination, step
// on and compare positions, speeds and remaining distance with values worked out from the layout.
// Destinations come after a first step because an agent that is not on a mesh refuses them. Tests
// of bad input also capture the log and look for the expected warning.
constexpr double kFrame = 1.0 / 60.0;

// The position is the box's centre and the size lives in the collider: a floor 1 m high at y =
// -0.5 has its top at y = 0, the height at which the agents are placed. In the calls here the
// parent is the object that carries the NavMeshSurface.
Object& box(World& world, const std::string& name, glm::vec3 at, glm::vec3 size, Object* parent) {
    Object& o = world.createObject(name, parent);
    o.transform().setPosition(at);
    o.addComponent<engine::BoxCollider>().Size = size;
    return o;
}

// A 30 m square of ground with a 10 m wall across the middle (z = 0, x from -5 to 5).
class NavFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ground = &world.createObject("Ground");
        ground->addComponent<engine::NavMeshSurface>();
        box(world, "Floor", {0, -0.5f, 0}, {30, 1, 30}, ground);
        wall = &box(world, "Wall", {0, 1, 0}, {10, 2, 1}, ground);
    }
    // The expected clearances count on this 0.4 m radius: 5 + 0.4 m past the wall's end, or 4 +
    // 0.4 m beside an obstacle 8 m wide.
    NavMeshAgent& makeAgent(const std::string& name, glm::vec3 at) {
        Object& o = world.createObject(name);
        o.transform().setPosition(at);
        auto& agent = o.addComponent<NavMeshAgent>();
        agent.Radius = 0.4f;
        return agent;
    }
    NavigationSystem& nav() { return *world.system<NavigationSystem>(); }
    // 60 frames make one simulated second, so a frame count divided by 60 is the time an agent has
    // for its walk.
    void run(int frames) {
        for (int i = 0; i < frames; ++i) world.step(kFrame);
    }
    // Googletest builds a new fixture for each test, so no mesh, agent or obstacle carries over.
    // The two pointers below refer to objects created in this world.
    World world;
    Object* ground = nullptr;
    Object* wall = nullptr;
};

TEST_F(NavFixture, TheMeshIsBuiltWhenFirstNeededAndLeavesTheWallOut) {
    EXPECT_FALSE(nav().hasMesh());
    world.step(kFrame);
    ASSERT_TRUE(nav().hasMesh()) << "built at the first agent step after the scene came up";
    EXPECT_GT(nav().polygonCount(), 0);
    glm::vec3 onMesh;
    EXPECT_TRUE(nav().samplePosition({8, 0, 8}, 0.5f, onMesh));
    EXPECT_NEAR(onMesh.y, 0.0f, 0.15f) << "on the floor's top";
    // The wall is 1 m thick, so a 0.3 m search from its centre cannot reach past its faces at z =
    // -0.5 and 0.5.
    EXPECT_FALSE(nav().samplePosition({0, 0, 0}, 0.3f, onMesh)) << "under the wall there is no ground";
    std::vector<glm::vec3> corners;
    ASSERT_TRUE(nav().findPath({0, 0, -5}, {0, 0, 5}, corners));
    // A straight way has two corners, its start and its end, so a third one means a turn. The
    // check also guarantees that max_element below has an element to return.
    ASSERT_GE(corners.size(), 3u) << "the path turns around the wall";
    // The wall is symmetric about x = 0 and the path may take either end, so the corners are
    // compared by the size of x, not its sign.
    const float widest = std::max_element(corners.begin(), corners.end(), [](auto& a, auto& b) {
                             return std::abs(a.x) < std::abs(b.x);
                         })->x;
    EXPECT_GT(std::abs(widest), 5.0f + 0.3f) << "it passes the wall's end, keeping its radius away";
}

TEST_F(NavFixture, AnAgentWalksAroundTheWallToItsDestinationAndReportsProgress) {
    NavMeshAgent& agent = makeAgent("Walker", {0, 0, -5});
    agent.StoppingDistance = 0.5f;
    world.step(kFrame);
    ASSERT_TRUE(agent.isOnNavMesh());
    ASSERT_TRUE(agent.setDestination({0, 0, 5}));
    EXPECT_TRUE(agent.pathPending()) << "planned at the next agent step";
    // While the path is still to be planned the distance is infinite, so a caller waiting for a
    // small remaining distance cannot mistake the wait for an arrival.
    EXPECT_TRUE(std::isinf(agent.remainingDistance()));
    world.step(kFrame);
    EXPECT_FALSE(agent.pathPending());
    ASSERT_TRUE(agent.hasPath());
    EXPECT_EQ(agent.pathStatus(), engine::NavPathStatus::Complete);
    const float first = agent.remainingDistance();
    // Around the wall: at least the two legs to its end and back, well over the 10 m straight line.
    EXPECT_GT(first, 2.0f * std::sqrt(5.4f * 5.4f + 5.0f * 5.0f) - 0.5f);
    // The two legs come to 2 * sqrt(5.4² + 5²) = 14.7 m, so 17 m leaves room for corners set a
    // little further out but not for a long detour.
    EXPECT_LT(first, 17.0f);

    float widest = 0.0f, previous = first;
    bool shrinking = true;
    // The loop ends at 0.55 m remaining. The cap of 600 frames, ten seconds, makes an agent that
    // never arrives fail the checks below instead of looping for ever.
    for (int i = 0; i < 600 && agent.remainingDistance() > agent.StoppingDistance + 0.05f; ++i) {
        world.step(kFrame);
        widest = std::max(widest, std::abs(agent.transform().position().x));
        const float now = agent.remainingDistance();
        // Each frame is compared with the one before it, and a rise of up to 5 cm is let through
        // as jitter.
        if (now > previous + 0.05f) shrinking = false;
        previous = now;
    }
    EXPECT_TRUE(shrinking) << "the remaining distance only goes down";
    EXPECT_GT(widest, 5.0f) << "it went round the wall";
    run(60);  // let it settle
    const glm::vec3 end = agent.transform().position();
    // Only x and z are measured, so the height at which the agent stands on the mesh does not
    // count.
    EXPECT_NEAR(glm::length(glm::vec2(end.x, end.z - 5.0f)), agent.StoppingDistance, 0.25f)
        << "it stops about the stopping distance short";
    EXPECT_LE(agent.remainingDistance(), agent.StoppingDistance + 0.1f);
    EXPECT_LT(glm::length(agent.velocity()), 0.1f) << "arrived and at rest";
    // The last leg leads from the wall's end near z = 0 to z = 5, so any facing within 90 degrees
    // of +z passes.
    EXPECT_GT(glm::dot(agent.transform().forward(), glm::vec3(0, 0, 1)), 0.0f)
        << "it faces the way it last walked";
}

TEST_F(NavFixture, AStoppedAgentKeepsItsPathAndWaits) {
    NavMeshAgent& agent = makeAgent("Walker", {8, 0, -8});
    world.step(kFrame);
    ASSERT_TRUE(agent.setDestination({8, 0, 8}));
    // Half a second sets the agent going on its 16 m walk, so the stop catches it on the way.
    run(30);
    agent.setStopped(true);
    run(60);  // brakes, then stands
    // Taken after a full second of braking, so that the next second measures standing still and
    // not the run-out.
    const glm::vec3 held = agent.transform().position();
    run(60);
    EXPECT_LT(glm::length(agent.transform().position() - held), 0.01f);
    EXPECT_TRUE(agent.hasPath());
    agent.setStopped(false);
    // No destination is set again: getting there within these seven seconds shows that the stop
    // kept the old one.
    run(420);
    EXPECT_LT(glm::length(agent.transform().position() - glm::vec3(8, 0, 8)), 0.3f);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct BrakingCase {
    const char* name;
    bool autoBraking;
    float stoppingDistance;
};

// NavFixture is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class NavBraking : public NavFixture, public ::testing::WithParamInterface<BrakingCase> {};

TEST_P(NavBraking, SlowsOnlyWhenAskedAndStopsShort) {
    // The lane at x = 8 passes the wall's end at x = 5 with room to spare, so the path is a
    // straight 20 m along z and z alone tells how far the agent is.
    NavMeshAgent& agent = makeAgent("Walker", {8, 0, -10});
    agent.Speed = 4.0f;
    // From 4 m/s, braking at 8 m/s² takes 4² / (2 * 8) = 1 m. With 0.6 m left, a braking agent is
    // therefore down to about sqrt(2 * 8 * 0.6) = 3.1 m/s, which is what the speed checks below
    // tell apart.
    agent.Acceleration = 8.0f;
    agent.AutoBraking = GetParam().autoBraking;
    agent.StoppingDistance = GetParam().stoppingDistance;
    world.step(kFrame);
    ASSERT_TRUE(agent.setDestination({8, 0, 10}));
    float speedNearEnd = -1.0f;
    // There is no early exit: 20 m at 4 m/s take about five of the ten seconds, and the rest lets
    // the agent come to a stand before the final checks.
    for (int i = 0; i < 600; ++i) {
        world.step(kFrame);
        // Measured to the stopping point, not to the destination: with a stopping distance of 2,
        // an agent at z = 7.5 has 10 - 7.5 - 2 = 0.5 m left.
        const float left = 10.0f - agent.transform().position().z - agent.StoppingDistance;
        // The negative start value marks the speed as not yet taken, so only the first frame
        // within 0.6 m is recorded and the later, slower ones do not overwrite it.
        if (speedNearEnd < 0.0f && left < 0.6f) speedNearEnd = glm::length(agent.velocity());
    }
    // With braking it comes in at sqrt(2 a d) or less; without, still near full speed.
    if (GetParam().autoBraking) EXPECT_LT(speedNearEnd, std::sqrt(2.0f * 8.0f * 0.6f) + 0.3f);
    else EXPECT_GT(speedNearEnd, 3.0f);
    const float z = agent.transform().position().z;
    // Without braking the agent reaches z = 8 near full speed and can need another metre to stop,
    // hence the wider 1.2 m.
    EXPECT_NEAR(z, 10.0f - agent.StoppingDistance, GetParam().autoBraking ? 0.2f : 1.2f);
    EXPECT_LT(glm::length(agent.velocity()), 0.1f);
}

// The lambda turns each case's name into the test's suffix; without it googletest would number the
// cases.
INSTANTIATE_TEST_SUITE_P(Nav, NavBraking,
                         ::testing::Values(BrakingCase{"AutoBrakingToTheSpot", true, 0.0f},
                                           BrakingCase{"AutoBrakingShort", true, 2.0f},
                                           BrakingCase{"NoBrakingOverruns", false, 2.0f}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Sums the straight pieces between neighbouring corners. An empty path or a single corner gives 0,
// since the loop starts at the second corner.
float pathLength(const std::vector<glm::vec3>& corners) {
    float total = 0.0f;
    for (std::size_t i = 1; i < corners.size(); ++i) total += glm::length(corners[i] - corners[i - 1]);
    return total;
}

TEST_F(NavFixture, AnObstacleCarvesTheMeshAndMovingItReroutes) {
    NavMeshAgent& agent = makeAgent("Walker", {10, 0, -10});
    world.step(kFrame);
    std::vector<glm::vec3> path;
    ASSERT_TRUE(nav().findPath({10, 0, -10}, {10, 0, 10}, path));
    EXPECT_NEAR(pathLength(path), 20.0f, 0.1f) << "a straight line at first";

    Object& block = world.createObject("Block");
    // Placed on the straight line, the block covers x from 6 to 14. That leaves 1 m to the wall's
    // end at x = 5 and 1 m to the floor's edge at x = 15, and the path has to use one of these
    // gaps.
    block.transform().setPosition({10, 1, 0});
    block.addComponent<engine::NavMeshObstacle>().Size = {8, 2, 1};
    // The step lies between adding the obstacle and asking for a path, so that the query sees the
    // carved mesh.
    world.step(kFrame);
    ASSERT_TRUE(nav().findPath({10, 0, -10}, {10, 0, 10}, path));
    // Round the block's nearer end (4.4 m to the side with the radius): two legs of about 10.9 m.
    EXPECT_GT(pathLength(path), 21.0f) << "the path bends around the obstacle";
    glm::vec3 onMesh;
    EXPECT_FALSE(nav().samplePosition({10, 0, 0}, 0.3f, onMesh)) << "no ground under the obstacle";

    ASSERT_TRUE(agent.setDestination({10, 0, 10}));
    float closest = 100.0f;
    for (int i = 0; i < 600; ++i) {
        world.step(kFrame);
        const glm::vec3 p = agent.transform().position();
        // Only frames beside the block, z from -0.5 to 0.5, count: before and after it the agent
        // may well be on the line x = 10. Passing outside means at least 4 m, half the block's
        // width.
        if (std::abs(p.z) < 0.5f) closest = std::min(closest, std::abs(p.x - 10.0f));
    }
    EXPECT_GT(closest, 4.0f) << "the agent walked round the block, not through it";

    // Only the transform changes. The next step has to notice that by itself, close the old hole
    // and carve a new one at x = -10.
    block.transform().setPosition({-10, 1, 0});
    world.step(kFrame);
    ASSERT_TRUE(nav().findPath({10, 0, -10}, {10, 0, 10}, path));
    EXPECT_NEAR(pathLength(path), 20.0f, 0.1f) << "moved away, the way is straight again";
}

TEST_F(NavFixture, AWarpedAgentCarriesOnFromItsNewPlace) {
    NavMeshAgent& agent = makeAgent("Walker", {-10, 0, -10});
    world.step(kFrame);
    ASSERT_TRUE(agent.setDestination({-10, 0, 10}));
    run(30);
    // The transform is written directly, without warp() and without a new destination. From here
    // the way is about 20 m, clear of the wall, and the 480 frames give it eight seconds.
    agent.transform().setPosition({10, 0, 8});  // moved by game code
    run(480);
    EXPECT_LT(glm::length(agent.transform().position() - glm::vec3(-10, 0, 10)), 0.3f)
        << "from the new place it still reached the destination";
}

TEST_F(NavFixture, TwoAgentsCrossingKeepApart) {
    // The two swap places along one line, so each stands right in the other's way.
    NavMeshAgent& a = makeAgent("A", {-8, 0, -8});
    NavMeshAgent& b = makeAgent("B", {-8, 0, -2});
    world.step(kFrame);
    ASSERT_TRUE(a.setDestination({-8, 0, -2}));
    ASSERT_TRUE(b.setDestination({-8, 0, -8}));
    float closest = 100.0f;
    for (int i = 0; i < 300; ++i) {
        world.step(kFrame);
        closest = std::min(closest, glm::length(a.transform().position() - b.transform().position()));
    }
    // With radii of 0.4 m the agents touch at 0.8 m between centres. The limit of 0.6 m forgives a
    // slight overlap, while walking straight through would bring the distance close to zero.
    EXPECT_GT(closest, 0.6f) << "they stepped round each other";
    EXPECT_LT(glm::length(a.transform().position() - glm::vec3(-8, 0, -2)), 0.5f);
    EXPECT_LT(glm::length(b.transform().position() - glm::vec3(-8, 0, -8)), 0.5f);
}

TEST_F(NavFixture, AnAgentOffTheMeshWarnsAndStaysPut) {
    auto cap = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(cap);
    NavMeshAgent& agent = makeAgent("Lost", {100, 0, 100});
    // Several frames, so that a warning repeated each frame would be counted three times.
    run(3);
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_EQ(cap->count("NavMeshAgent on \"Lost\": there is no navigation mesh under (100.00, 0.00, 100.00); "
                         "the agent stays where it is"),
              1u)
        << "warned once, not every frame";
    // The target itself is on the floor; it is refused because the agent is not on the mesh.
    EXPECT_FALSE(agent.setDestination({0, 0, 5}));
    run(30);
    // Compared exactly: an agent without a mesh must not have its transform touched at all.
    EXPECT_EQ(agent.transform().position(), glm::vec3(100, 0, 100));
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.remainingDistance(), 0.0f) << "no path, nothing left to walk";
    // Put on the mesh, it can walk.
    EXPECT_TRUE(agent.warp({10, 0, 10}));
    // No step is needed between the warp and this call: the warp itself puts the agent on the
    // mesh.
    EXPECT_TRUE(agent.setDestination({10, 0, 5}));
    run(120);
    EXPECT_LT(glm::length(agent.transform().position() - glm::vec3(10, 0, 5)), 0.3f);
}

struct DestinationCase {
    const char* name;
    glm::vec3 target;
    bool accepted;
};

class NavDestinations : public NavFixture, public ::testing::WithParamInterface<DestinationCase> {};

TEST_P(NavDestinations, OffTheMeshAreTakenOntoItOrRefused) {
    auto cap = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(cap);
    NavMeshAgent& agent = makeAgent("Walker", {8, 0, -8});
    world.step(kFrame);
    const bool ok = agent.setDestination(GetParam().target);
    EXPECT_EQ(ok, GetParam().accepted);
    run(300);
    const glm::vec3 p = agent.transform().position();
    // Holds for refused targets too: a NaN destination must not leak into the agent's position.
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    if (GetParam().accepted) {
        EXPECT_TRUE(agent.hasPath());
        // An off-mesh target is moved onto the mesh, so the exact end point is left open and only
        // clear progress is asked for.
        EXPECT_GT(glm::length(p - glm::vec3(8, 0, -8)), 3.0f) << "it went towards the target";
    } else {
        EXPECT_TRUE(cap->containsText("is not on or near the navigation mesh") || cap->containsText("non-finite"));
        EXPECT_LT(glm::length(glm::vec2(p.x - 8.0f, p.z + 8.0f)), 0.01f) << "a refused destination leaves it in place";
    }
}

// The accepted off-mesh targets are all close to ground: 2.5 m above it, inside a wall 1 m thick,
// and 1 m past the floor's edge at x = 15.
INSTANTIATE_TEST_SUITE_P(Nav, NavDestinations,
                         ::testing::Values(DestinationCase{"OnTheMesh", {8, 0, 8}, true},
                                           DestinationCase{"AboveTheFloor", {8, 2.5f, 8}, true},
                                           DestinationCase{"InsideTheWall", {0, 1, 0}, true},
                                           DestinationCase{"JustPastTheEdge", {16, 0, 8}, true},
                                           DestinationCase{"FarAway", {200, 0, 200}, false},
                                           DestinationCase{"NotANumber", {NAN, 0, 0}, false}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(Navigation, WithoutSurfacesAgentsWarnOnceAndStay) {
    auto cap = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(cap);
    World world;
    Object& o = world.createObject("Walker");
    auto& agent = o.addComponent<NavMeshAgent>();
    for (int i = 0; i < 10; ++i) world.step(kFrame);
    EXPECT_EQ(cap->count("NavMeshAgent on \"Walker\": there is no navigation mesh to walk on"), 1u);
    EXPECT_FALSE(agent.setDestination({1, 0, 1}));
    EXPECT_EQ(o.transform().position(), glm::vec3(0.0f));
}

TEST(Navigation, ASurfaceSwitchedOnLaterBringsTheMesh) {
    World world;
    Object& level = world.createObject("Level");
    // Switched off before the surface and floor are added, so that the first step finds no active
    // surface to build from.
    level.setActive(false);
    level.addComponent<engine::NavMeshSurface>();
    box(world, "Floor", {0, -0.5f, 0}, {20, 1, 20}, &level);
    Object& o = world.createObject("Walker");
    o.transform().setPosition({-5, 0, 0});
    auto& agent = o.addComponent<NavMeshAgent>();
    world.step(kFrame);
    EXPECT_FALSE(world.system<NavigationSystem>()->hasMesh());
    level.setActive(true);
    world.step(kFrame);
    EXPECT_TRUE(world.system<NavigationSystem>()->hasMesh());
    // The agent already went through a step without a mesh. It has to find its place on the new
    // one without being created again or warped.
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_TRUE(agent.setDestination({5, 0, 0}));
    for (int i = 0; i < 240; ++i) world.step(kFrame);
    EXPECT_NEAR(o.transform().position().x, 5.0f, 0.3f);
}

TEST_F(NavFixture, ARouteIsWalkedInOrderAndEndsWithItsLogLine) {
    auto cap = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(cap);
    NavMeshAgent& agent = makeAgent("Walker", {-10, 0, -10});
    auto& route = agent.object().addComponent<engine::AgentRoute>();
    // The legs are 20 m each and keep clear of the wall, 60 m in all, for which the loop below
    // allows 30 seconds.
    const glm::vec3 points[] = {{10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    for (int i = 0; i < 3; ++i) {
        Object& p = world.createObject("P" + std::to_string(i));
        p.transform().setPosition(points[i]);
        route.Waypoints.push_back(p.ref());
    }
    route.FinishedLog = "route done";
    std::vector<int> order;
    for (int i = 0; i < 1800 && !route.finished(); ++i) {
        world.step(kFrame);
        // Notes the waypoint only when it changes, which boils hundreds of frames down to the
        // order of visits. The empty() test comes first because back() needs an element.
        if (order.empty() || order.back() != route.currentWaypoint()) order.push_back(route.currentWaypoint());
    }
    EXPECT_TRUE(route.finished());
    // The index stays at the last waypoint when the route finishes; it neither wraps to 0 nor runs
    // on to 3.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(cap->count("route done"), 1u);
    EXPECT_LT(glm::length(agent.transform().position() - points[2]), route.ArrivalDistance + 0.1f);
}

TEST_F(NavFixture, ANonFiniteTransformIsPutBackWhereTheAgentWas) {
    auto cap = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(cap);
    NavMeshAgent& broken = makeAgent("Broken", {8, 0, -8});
    // A second agent shows that one broken transform does not disturb the others' walks.
    NavMeshAgent& fine = makeAgent("Fine", {-8, 0, -8});
    world.step(kFrame);
    ASSERT_TRUE(broken.setDestination({8, 0, 8}));
    ASSERT_TRUE(fine.setDestination({-8, 0, 8}));
    run(30);
    const glm::vec3 before = broken.transform().position();
    broken.transform().setPosition({NAN, 0, 0});
    world.step(kFrame);
    EXPECT_TRUE(cap->containsText("NavMeshAgent on \"Broken\": its transform is not finite"));
    const glm::vec3 back = broken.transform().position();
    ASSERT_TRUE(std::isfinite(back.x) && std::isfinite(back.y) && std::isfinite(back.z));
    // The 0.2 m leaves room for the distance walked during the one step since the position was
    // noted.
    EXPECT_LT(glm::length(back - before), 0.2f) << "it carries on from where it was";
    // Neither agent gets a new destination, so both must have kept theirs through the bad frame.
    run(360);
    EXPECT_LT(glm::length(broken.transform().position() - glm::vec3(8, 0, 8)), 0.3f);
    EXPECT_LT(glm::length(fine.transform().position() - glm::vec3(-8, 0, 8)), 0.3f);
}

}  // namespace
