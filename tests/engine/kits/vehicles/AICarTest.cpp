// AI cars: driving a route in order, stopping at its end, and what happens
// when the controller is disabled on the way.

#include <gtest/gtest.h>

#include "CarFixture.h"
#include "engine/core/Log.h"
#include "engine/kits/AICarController.h"

using namespace vehicle_test;
using engine::AICarController;
using engine::World;

namespace {

// Builds a fresh world with flat ground, one AI car and a three-point route, then steps it at 60
// frames a second and watches the controller. SetUp fills Route in driving order and keeps the
// same positions in ends, so a test can measure against them without going through the waypoint
// objects. The tests either let the car drive until finished() or switch the controller off and on
// again, and judge the result by speed, position and current waypoint.
class AICar : public ::testing::Test {
protected:
    void SetUp() override {
        makeGround(world);
        car = &makeCar<AICarController>(world, "Ambulance", {0, 0.5f, 0});
        // makeCar tags its cars PlayerCar, so the tag has to be replaced after the call for this
        // car not to count as the player's.
        car->object().setTag("Untagged");
        // Out along +Z, a right turn, and on to the end.
        const glm::vec3 points[] = {{0, 0, 40}, {30, 0, 60}, {70, 0, 60}};
        for (int i = 0; i < 3; ++i) {
            engine::Object& p = world.createObject("Waypoint" + std::to_string(i));
            p.transform().setPosition(points[i]);
            car->Route.push_back(p.ref());
            ends.push_back(points[i]);
        }
        car->FinishedLog = "ambulance arrived";
    }
    // Drops the height, since the waypoints lie at y = 0 while the car's own position starts at
    // 0.5; distances are then measured along the ground.
    glm::vec3 flat(glm::vec3 v) const { return {v.x, 0.0f, v.z}; }
    World world;
    AICarController* car = nullptr;
    std::vector<glm::vec3> ends;
};

TEST_F(AICar, DrivesItsRouteInOrderAndStopsAtTheEnd) {
    auto cap = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(cap);
    std::vector<int> order;
    float fastest = 0.0f;
    // Gives up after 2400 frames, or 40 s, so a car that gets stuck fails the assertion below
    // instead of hanging the test. The route is about 116 m long.
    for (int i = 0; i < 60 * 40 && !car->finished(); ++i) {
        world.step(kFrame);
        // Records changes only, so the list holds the waypoints in the order they were headed for.
        // A skipped, repeated or extra index, even on the finishing frame, would break the match
        // with 0, 1, 2.
        if (order.empty() || order.back() != car->currentWaypoint()) order.push_back(car->currentWaypoint());
        fastest = std::max(fastest, car->speed());
    }
    ASSERT_TRUE(car->finished()) << "at " << car->transform().position().x << ", " << car->transform().position().z;
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(cap->count("ambulance arrived"), 1u);
    EXPECT_GT(fastest, 8.0f);
    EXPECT_LE(fastest, car->MaxSpeed + 0.5f);
    // Three more seconds for the car to come to rest, and for a repeated arrival message to show
    // up in the log count.
    run(world, 3.0);
    EXPECT_LT(glm::length(flat(car->transform().position()) - ends.back()), car->WaypointRadius + 1.0f)
        << "stopped at the last waypoint";
    EXPECT_LT(std::abs(car->speed()), 0.3f) << "and holds there";
    // Still upright: 0.9 allows a tilt of about 25 degrees.
    EXPECT_GT(car->transform().up().y, 0.9f);
    EXPECT_EQ(cap->count("ambulance arrived"), 1u) << "the end is announced once";
}

TEST_F(AICar, DisabledOnTheWayItRollsToAStopAndCarriesOnWhenEnabled) {
    run(world, 4.0);
    ASSERT_GT(car->speed(), 5.0f);
    car->setEnabled(false);
    car->getComponent<engine::Rigidbody>()->Drag = 2.0f;  // the way the chase ends
    run(world, 6.0);
    EXPECT_LT(std::abs(car->speed()), 0.3f);
    EXPECT_FALSE(car->finished());
    const int heading = car->currentWaypoint();
    // The drag must be taken off again, or it would go on holding the car back for the rest of the
    // route.
    car->getComponent<engine::Rigidbody>()->Drag = 0.0f;
    car->setEnabled(true);
    for (int i = 0; i < 60 * 40 && !car->finished(); ++i) world.step(kFrame);
    EXPECT_TRUE(car->finished());
    EXPECT_GE(heading, 0);
}

TEST_F(AICar, StartingDisabledItWaitsWhereItIs) {
    car->setEnabled(false);
    run(world, 3.0);
    // The car was placed at x = z = 0, so its flat position is also the distance it has drifted.
    // Height is left out because the car may settle on its springs.
    EXPECT_LT(glm::length(flat(car->transform().position())), 0.1f);
    car->setEnabled(true);
    run(world, 3.0);
    EXPECT_GT(car->transform().position().z, 5.0f);
}

}  // namespace
