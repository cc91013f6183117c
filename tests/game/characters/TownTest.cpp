// The living town of the gameplay scene: its navigation mesh reaches the
// places the levels are played at, its people walk, wait, sit and its
// traffic sets off, in every level, and none of it stands in the player's way.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/kits/AICarController.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/settings/SettingsStore.h"
#include "game/characters/Patrol.h"
#include "game/core/GameManager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Member order matters. The log sink is installed before the world is built, so messages from
// loading are captured too, and since members are destroyed in reverse, the world goes while the
// sink is still in place.
struct Town {
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope{log};
    engine::World world;

    // Mode and level are written to the settings before the scene loads, so that they are there
    // when its objects start. One step is then run, so a test begins with the scene one frame old.
    // The check is an EXPECT because gtest's ASSERT macros cannot be used in a constructor.
    Town(int mode, int level) {
        world.settings().setInt("CurrentMode", mode);
        world.settings().setInt("Level", level);
        EXPECT_TRUE(world.loadSceneNow("MainScene"));
        world.step(kFrame);
    }
    // The manager's Instance is static and would outlive this world. It is cleared here, before
    // the members are destroyed, so the next test in the same process does not begin with the old
    // one.
    ~Town() { game::GameManager::Instance.reset(); }
    // Adding 0.5 before the cast rounds to the nearest frame: 0.1 s gives 6.5, cut to 6 frames,
    // and a product that lands just under a whole number does not lose a frame.
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60.0 + 0.5); ++i) world.step(kFrame);
    }
    engine::Object& at(const std::string& path) {
        engine::Object* o = world.findByPath(path);
        EXPECT_TRUE(o) << path;
        return *o;
    }
    std::vector<engine::Object*> childrenOf(const std::string& path) {
        std::vector<engine::Object*> out;
        for (engine::Transform* t : at(path).transform().children()) out.push_back(&t->object());
        return out;
    }
    // Every level's spawn point: each level tree keeps its own, named "Spawn".
    std::vector<engine::Object*> spawnPoints() {
        // The spawn points are reached through each level's own path, because they share one name.
        // The count of 30 keeps a scene that lost levels from passing the loops that use this
        // list.
        std::vector<engine::Object*> out;
        for (engine::Object* level : childrenOf("Levels")) out.push_back(&at(level->path() + "/Spawn"));
        EXPECT_EQ(out.size(), 30u);
        return out;
    }
    // Looks through everything logged since the fixture was built, so an error raised while
    // loading fails a test just as one raised later does.
    bool errors() const {
        for (const auto& r : log->records())
            if (r.level == engine::LogLevel::Error) return true;
        return false;
    }
};

glm::vec2 flat(const glm::vec3& p) { return {p.x, p.z}; }

// Projects p onto the line through a and b and clamps the result to the segment. For a = (0, 0)
// and b = (10, 0), p = (5, 3) gives t = 0.5 and distance 3, while p = (14, 3) gives t = 1.4,
// clamped to 1, and distance 5 from the end b. The two ends must differ, as their squared distance
// is the divisor.
float distanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::distance(p, a + ab * t);
}

TEST(LivingTown, TheMeshCoversTheStreetsAndEveryPlaceAndLeavesTheHousesOut) {
    Town town(0, 3);
    town.seconds(0.1);
    auto& nav = *town.world.system<engine::NavigationSystem>();
    ASSERT_TRUE(nav.hasMesh());
    // Every spawn point (one per level, at its place) stands on the mesh.
    for (engine::Object* spawn : town.spawnPoints()) {
        glm::vec3 on;
        ASSERT_TRUE(nav.samplePosition(spawn->transform().position(), 0.5f, on)) << spawn->name();
        EXPECT_LT(glm::distance(flat(on), flat(spawn->transform().position())), 0.5f) << spawn->name();
    }
    // The street grid's crossings and the middle of its blocks' pavements.
    for (float x : {-100.0f, -50.0f, 0.0f, 50.0f, 100.0f})
        for (float z : {-100.0f, -50.0f, 0.0f, 50.0f, 100.0f}) {
            glm::vec3 on;
            EXPECT_TRUE(nav.samplePosition({x, 0, z}, 0.5f, on)) << x << ", " << z;
        }
    // A house is walked round: no path leads from the street into it.
    int houses = 0;
    for (engine::Object* part : town.childrenOf("Town")) {
        // rfind with position 0 can only match at the very start, so this is a prefix test: the
        // parts whose names begin with "House" are kept, whatever follows.
        if (part->name().rfind("House", 0) != 0) continue;
        ++houses;
        const glm::vec3 centre = part->transform().position();
        std::vector<glm::vec3> corners;
        bool partial = false;
        const bool found = nav.findPath({0, 0, 0}, {centre.x, 0, centre.z}, corners, &partial);
        // A search may succeed and still stop short, so only a whole path whose last corner lies
        // within 2 units of the centre counts as leading inside. A partial path that ends at the
        // outer wall is what the test wants to see.
        if (found && !partial && !corners.empty() && glm::distance(flat(corners.back()), flat(centre)) < 2.0f)
            ADD_FAILURE() << "a path leads into " << part->name();
    }
    // Guards the loop above: if the houses were renamed or moved in the tree, it would check
    // nothing and pass.
    EXPECT_GT(houses, 20);
}

// The buildings are walked into: from the main crossing a whole path leads through
// the doorways to every room (its clear spot) and every doorway of the town.
TEST(LivingTown, EveryRoomAndDoorwayOfTheBuildingsIsReachedFromTheStreet) {
    Town town(0, 3);
    town.seconds(0.1);
    auto& nav = *town.world.system<engine::NavigationSystem>();
    ASSERT_TRUE(nav.hasMesh());
    std::vector<engine::Object*> targets = town.childrenOf("Town/Rooms");
    // Taken before the doorways are appended, so targets.size() - rooms below is the number of
    // doorways. Both groups need their own minimum, or one could be empty without anyone noticing.
    const std::size_t rooms = targets.size();
    for (engine::Object* d : town.childrenOf("Town/Doorways")) targets.push_back(d);
    EXPECT_GT(rooms, 20u);
    EXPECT_GT(targets.size() - rooms, 20u);
    for (engine::Object* target : targets) {
        const glm::vec3 at = target->transform().position();
        std::vector<glm::vec3> corners;
        bool partial = false;
        ASSERT_TRUE(nav.findPath({0, 0, 0}, {at.x, 0, at.z}, corners, &partial)) << target->name();
        // findPath can return true for a path that ends early and reports that through partial, so
        // the flag is checked apart from the result; the last corner is then compared with the
        // target itself.
        EXPECT_FALSE(partial) << target->name();
        ASSERT_FALSE(corners.empty()) << target->name();
        EXPECT_LT(glm::distance(flat(corners.back()), flat(at)), 0.6f) << target->name() << " reached";
    }
}

// Where the level controller puts the car stays clear of the buildings: no wall or
// solid fixture within a car's length of any car start.
TEST(LivingTown, TheCarStartsAreClearOfTheBuildings) {
    Town town(0, 3);
    const auto starts = town.childrenOf("CarStarts");
    ASSERT_EQ(starts.size(), 6u);
    const auto solids = town.childrenOf("Town/Colliders");
    ASSERT_GT(solids.size(), 100u);
    for (engine::Object* start : starts) {
        const glm::vec3 at = start->transform().position();
        for (engine::Object* solid : solids) {
            auto* box = solid->getComponent<engine::BoxCollider>();
            ASSERT_TRUE(box) << solid->name();
            const glm::vec3 c = solid->transform().position();
            // A start is too near only if it is close on both axes. With a box 4 wide in x the
            // limit is 4 / 2 + 2.5 = 4.5, so a start 4 away is near on that axis and one 5 away is
            // not. The box is taken as axis-aligned and centred on its object, and height is
            // ignored.
            const bool near = std::abs(at.x - c.x) < box->Size.x / 2 + 2.5f && std::abs(at.z - c.z) < box->Size.z / 2 + 2.5f;
            EXPECT_FALSE(near) << start->name() << " at (" << at.x << ", " << at.z << ") is next to " << solid->name();
        }
    }
}

TEST(LivingTown, PeopleWalkTheirLoopsTrafficSetsOffAndCustomersSitDown) {
    Town town(1, 2);
    std::vector<std::pair<engine::Object*, glm::vec3>> walkers;
    // The starting position is stored by value next to each pointer, so it stays put while the
    // walker moves and can be compared after the 20 s.
    for (engine::Object* p : town.childrenOf("Population/Pedestrians")) walkers.push_back({p, p->transform().position()});
    ASSERT_GE(walkers.size(), 40u);
    std::vector<std::pair<engine::Object*, glm::vec3>> cars;
    for (engine::Object* c : town.childrenOf("Population/Traffic")) cars.push_back({c, c->transform().position()});
    ASSERT_GE(cars.size(), 6u);
    // This has to be read before more time passes: after one step the driver is still off, and the
    // check after 20 s then shows that something switched it on.
    EXPECT_FALSE(cars.front().first->getComponent<engine::AICarController>()->enabled()) << "traffic waits for its starter";

    town.seconds(20);
    for (auto& [p, from] : walkers) {
        EXPECT_GT(glm::distance(flat(p->transform().position()), flat(from)), 5.0f) << p->name() << " never set off";
        const glm::vec3 now = p->transform().position();
        EXPECT_TRUE(std::isfinite(now.x) && std::isfinite(now.z)) << p->name();
    }
    for (auto& [c, from] : cars) {
        EXPECT_TRUE(c->getComponent<engine::AICarController>()->enabled()) << c->name();
        EXPECT_GT(glm::distance(flat(c->transform().position()), flat(from)), 20.0f) << c->name() << " never drove off";
        // The y part of the up vector is the cosine of the tilt, so 0.9 allows a car to lean about
        // 25 degrees and fails one on its side (0) or its roof (-1).
        EXPECT_GT(c->transform().up().y, 0.9f) << c->name() << " is on its wheels";
    }
    // Walker and seated figure are separate objects: sitting down means that one is switched off
    // and the other on, so both halves of the swap are checked.
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_FALSE(town.at("Population/Internet cafe/Cafe customer " + n).activeSelf()) << "walker " << n << " sat down";
        EXPECT_TRUE(town.at("Population/Internet cafe/Customer " + n + " at the screen").activeSelf());
    }
    EXPECT_TRUE(town.at("Population/Bus stop/Waiting passenger 0").activeSelf()) << "nobody has stopped at the stop";
    EXPECT_FALSE(town.errors());
}

TEST(LivingTown, WhatStopsAtTheBusStopSendsThePassengersToTheBench) {
    Town town(0, 13);
    engine::Object& player = town.at("Player");
    town.seconds(0.5);
    const glm::vec3 stop = town.at("Population/Bus stop/Stop").transform().position();
    // Setting the position puts her on the stop at once, without walking there; the half second
    // after it gives physics the frames it needs to notice her.
    player.transform().setPosition(stop);
    town.seconds(0.5);
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_FALSE(town.at("Population/Bus stop/Waiting passenger " + n).activeSelf());
        EXPECT_TRUE(town.at("Population/Bus stop/Walking passenger " + n).activeSelf());
    }
    // She is moved away before the long wait, so the passengers walk to the bench with her no
    // longer standing at the stop.
    player.transform().setPosition({-60, 0, -60});
    town.seconds(25);
    EXPECT_TRUE(town.at("Population/Bus stop/Seated passenger 0").activeSelf()) << "they reached the bench";
    EXPECT_FALSE(town.errors());
}

// Nobody in the town can stand in the player's way for good: people on foot
// have no solid body, and the traffic's loop keeps clear of every spawn point
// and every marker of every level.
TEST(LivingTown, NothingOfTheTownStandsInThePlayersWay) {
    Town town(0, 0);
    for (engine::Object* group : town.childrenOf("Population")) {
        // The cars do have solid bodies, so they are left out here; for them the distance between
        // their route and the levels' places is checked further down.
        if (group->name() == "Traffic") continue;
        for (engine::Collider* c : group->getComponentsInChildren<engine::Collider>(true))
            EXPECT_TRUE(c->IsTrigger) << c->object().path() << " has a solid body";
    }
    std::vector<glm::vec2> loop;
    // The children's order is taken as the driving order, since each waypoint is joined to the
    // next one to form the segments measured below.
    for (engine::Object* wp : town.childrenOf("Population/Traffic route")) loop.push_back(flat(wp->transform().position()));
    ASSERT_GE(loop.size(), 3u);
    std::vector<engine::Object*> places;
    for (engine::Object* level : town.childrenOf("Levels"))
        for (engine::Transform* t : level->transform().children()) places.push_back(&t->object());
    for (engine::Object* place : places) {
        const glm::vec2 p = flat(place->transform().position());
        // The modulo closes the loop: with four waypoints, i = 3 is paired with index 0, so the
        // stretch from the last waypoint back to the first is measured as well.
        for (std::size_t i = 0; i < loop.size(); ++i)
            EXPECT_GT(distanceToSegment(p, loop[i], loop[(i + 1) % loop.size()]), 10.0f)
                << place->path() << " is on the traffic's way";
    }
}

// The town lives in every level of both modes.
class TownInEveryLevel : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(TownInEveryLevel, StartsWithoutAnError) {
    Town town(GetParam().first, GetParam().second);
    town.seconds(3);
    auto* walker = town.at("Population/Pedestrians").transform().child(0);
    ASSERT_TRUE(walker);
    EXPECT_TRUE(walker->object().getComponent<engine::NavMeshAgent>()->isOnNavMesh());
    EXPECT_FALSE(town.errors());
}

// The pairs are mode and level, a sample spread over both modes: four levels of mode 0 and three
// of mode 1. The generator turns {0, 4} into "Police4" and {1, 12} into "Family12"; gtest needs
// these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Levels, TownInEveryLevel, ::testing::Values(std::pair{0, 0}, std::pair{0, 4}, std::pair{0, 9},
                                                                      std::pair{0, 14}, std::pair{1, 0}, std::pair{1, 7},
                                                                      std::pair{1, 12}),
                         [](const auto& info) {
                             return std::string(info.param.first == 0 ? "Police" : "Family") +
                                    std::to_string(info.param.second);
                         });

}  // namespace
