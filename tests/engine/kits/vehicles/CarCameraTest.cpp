// The car camera: trailing the car, swinging round in corners, and finding the car by its tag.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CarFixture.h"
#include "engine/kits/CarCamera.h"
#include "engine/kits/PlayerCarController.h"

using namespace vehicle_test;
using engine::CarCamera;
using engine::PlayerCarController;
using engine::World;

namespace {

// Checks how CarCamera places itself around a car, stepping a world with flat ground and one or
// two player cars. This helper holds the shared definition of a good view: the right height and
// distance, behind the car and aimed at it. Callers pass a small tolerance when the camera should
// have settled or cut to its place, and a larger one while it trails a moving car. The tests leave
// Target unset to have the car found by its tag, or set it to tie the camera to one car.
void expectBehind(const CarCamera& camera, const engine::Object& car, float tolerance) {
    const glm::vec3 offset = camera.transform().position() - car.transform().position();
    const glm::vec3 back = -car.transform().forward();
    EXPECT_NEAR(offset.y, camera.Height, tolerance);
    // Distance is measured along the ground, apart from the height, and gets twice the tolerance:
    // 0.3 allows 0.6 m here.
    EXPECT_NEAR(glm::length(glm::vec2(offset.x, offset.z)), camera.Distance, tolerance * 2.0f);
    // The height is taken out so that a high camera is not marked down; 0.9 accepts about 25
    // degrees to either side of straight behind.
    EXPECT_GT(glm::dot(glm::normalize(glm::vec3(offset.x, 0, offset.z)), back), 0.9f) << "behind the car";
    // The camera aims at a point LookHeight above the car's position, so that point is used here;
    // 0.999 leaves less than 3 degrees of error.
    const glm::vec3 toCar = car.transform().position() + glm::vec3(0, camera.LookHeight, 0) - camera.transform().position();
    EXPECT_GT(glm::dot(camera.transform().forward(), glm::normalize(toCar)), 0.999f) << "looking at it";
}

TEST(CarCameraFollow, TrailsTheTaggedCarAndSwingsRoundInCorners) {
    World world;
    makeGround(world);
    auto& car = makeCar<PlayerCarController>(world, "Car", {0, 0.5f, 0}, 90.0f);
    engine::Object& cam = world.createObject("CarCamera");
    auto& camera = cam.addComponent<CarCamera>();
    world.step(kFrame);
    // A camera that glided in from where it was created could not be this close after a single
    // frame.
    expectBehind(camera, car.object(), 0.3f);  // cut straight to its place

    car.forceThrottle(1.0f);
    run(world, 3.0);
    expectBehind(camera, car.object(), 1.5f);  // lagging a little at speed

    // A long right-hand turn: the camera comes round behind again.
    car.ReadInput = false;
    car.press(engine::VehicleControl::Right, true);
    float turned = 0.0f;
    glm::vec3 heading = car.transform().forward();
    for (int i = 0; i < 60 * 2; ++i) {
        world.step(kFrame);
        const glm::vec3 now = car.transform().forward();
        // Adds up the small turns between frames, because one angle between the first and last
        // heading could not exceed half a turn. The clamp matters: rounding can lift the dot
        // product of two equal headings just above 1, where acos gives NaN and would spoil the
        // sum.
        turned += std::acos(std::clamp(glm::dot(now, heading), -1.0f, 1.0f));
        heading = now;
        // Mid-turn the camera is still behind the car, roughly.
        if (i == 60) {
            // One second into the turn the camera may lag, so 0.3 accepts up to about 72 degrees
            // off the car's heading.
            EXPECT_GT(glm::dot(glm::normalize(car.transform().position() - camera.transform().position()),
                               car.transform().forward()),
                      0.3f);
        }
    }
    EXPECT_GT(turned, 1.5f) << "the car turned well round";
    // Brake to a stop, wheels straight: the camera settles behind it again.
    car.press(engine::VehicleControl::Right, false);
    car.forceThrottle(0.0f);
    car.press(engine::VehicleControl::Brake, true);
    // Waits for the car to slow down, for 6 s at most, and lets go of the brake as soon as it has;
    // the assertion below catches a car that is still rolling.
    for (int i = 0; i < 60 * 6 && std::abs(car.speed()) > 0.3f; ++i) world.step(kFrame);
    car.press(engine::VehicleControl::Brake, false);
    ASSERT_LT(std::abs(car.speed()), 0.5f);
    run(world, 3.0);
    expectBehind(camera, car.object(), 0.3f);
}

TEST(CarCameraFollow, CutsToTheOtherCarWhenTheTaggedOneIsSwapped) {
    World world;
    makeGround(world);
    auto& real = makeCar<PlayerCarController>(world, "Real", {0, 0.5f, 0});
    auto& twin = makeCar<PlayerCarController>(world, "Twin", {50, 0.5f, 50}, 180.0f);
    // Both cars carry the PlayerCar tag from makeCar, so the twin is hidden to leave one active
    // candidate.
    twin.object().setActive(false);
    auto& camera = world.createObject("CarCamera").addComponent<CarCamera>();
    run(world, 0.5);
    EXPECT_EQ(camera.followed(), &real.object());
    real.object().setActive(false);
    twin.object().setActive(true);
    // The twin stands about 70 m away and faces the other way. A single frame with the small
    // tolerance below therefore demands a cut, not a swing across the map.
    world.step(kFrame);
    EXPECT_EQ(camera.followed(), &twin.object());
    expectBehind(camera, twin.object(), 0.3f);
}

TEST(CarCameraFollow, WithAnInactiveTargetItWaitsWhereItIs) {
    World world;
    makeGround(world);
    auto& car = makeCar<PlayerCarController>(world, "Car", {0, 0.5f, 0});
    auto& other = makeCar<PlayerCarController>(world, "Other", {30, 0.5f, 0});
    auto& camera = world.createObject("CarCamera").addComponent<CarCamera>();
    camera.Target = car.object().ref();
    run(world, 0.5);
    // Taken once the camera has had half a second to reach its place, and compared exactly below,
    // so even a slight drift would fail.
    const glm::vec3 held = camera.transform().position();
    car.object().setActive(false);
    run(world, 0.5);
    // The other car is active and tagged, so a fall back to the tag search would find it; a set
    // Target rules that out even while it is inactive.
    EXPECT_EQ(camera.followed(), nullptr) << "its own target, not some other tagged car";
    EXPECT_EQ(camera.transform().position(), held);
    (void)other;
}

}  // namespace
