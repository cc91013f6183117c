// The player's car: the forced throttle, the driver's controls (input axes
// and the driving canvas's buttons), steering, brakes and reversing.

#include <gtest/gtest.h>

#include "CarFixture.h"
#include "engine/input/Input.h"
#include "engine/kits/PlayerCarController.h"
#include "engine/kits/VehicleControlButton.h"
#include "engine/ui/PointerEvent.h"

using namespace vehicle_test;
using engine::PlayerCarController;
using engine::VehicleControl;
using engine::World;

namespace {

// Each test gets its own fixture from gtest, so forced throttle, axis values and speed never carry
// over from one test to the next. SetUp leaves the car settled and untouched, and a test then
// changes its controls and steps the world before it reads the result.
class PlayerCar : public ::testing::Test {
protected:
    void SetUp() override {
        makeGround(world);
        car = &makeCar<PlayerCarController>(world, "Car", {0, 0.5f, 0});
        input = std::make_shared<engine::ScriptedInput>();
        world.addInputSource(input);
        // A second of simulation before any test body keeps the drop onto the springs out of the
        // speeds and positions measured later.
        run(world, 1.0);  // settle on the springs
    }
    float z() const { return car->transform().position().z; }
    World world;
    // Points at the component inside world and owns nothing, so it is good only while the car
    // exists there.
    PlayerCarController* car = nullptr;
    std::shared_ptr<engine::ScriptedInput> input;
};

TEST_F(PlayerCar, SettlesOnItsWheelsAtRest) {
    EXPECT_EQ(car->getComponent<engine::VehicleBody>()->wheelsOnGround(), 4);
    EXPECT_LT(std::abs(car->speed()), 0.05f);
    EXPECT_GT(car->transform().up().y, 0.99f);
}

TEST_F(PlayerCar, AForcedThrottleOfOneDrivesItOnByItself) {
    car->forceThrottle(1.0f);
    std::vector<float> speeds;
    for (int i = 0; i < 6; ++i) {
        run(world, 0.5);
        speeds.push_back(car->speed());
    }
    // Readings fall at 0.5, 1.0 and so on to 3.0 s. Starting at index 1 gives each one a
    // predecessor, making five comparisons.
    for (std::size_t i = 1; i < speeds.size(); ++i) EXPECT_GT(speeds[i], speeds[i - 1]) << "keeps accelerating";
    EXPECT_GT(speeds.back(), 12.0f);
    EXPECT_GT(z(), 15.0f) << "forwards, along +Z";
    EXPECT_NEAR(car->transform().position().x, 0.0f, 0.2f) << "straight";
    EXPECT_FLOAT_EQ(car->gasInput, 1.0f) << "the idle controls never touched it";
    // With the 3 s already driven this makes 11 s at full throttle, long enough for the speed to
    // level off between MaxSpeed - 3 and MaxSpeed + 0.5.
    run(world, 8.0);
    EXPECT_LT(car->speed(), car->MaxSpeed + 0.5f) << "held at top speed";
    EXPECT_GT(car->speed(), car->MaxSpeed - 3.0f);
}

TEST_F(PlayerCar, AForcedThrottleOfZeroLetsItCoastToAStop) {
    car->forceThrottle(1.0f);
    run(world, 3.0);
    const float cruising = car->speed();
    // Fatal on purpose: the half-speed check at the end would prove nothing for a car that had
    // hardly moved.
    ASSERT_GT(cruising, 10.0f);
    car->forceThrottle(0.0f);
    float previous = cruising;
    for (int i = 0; i < 20; ++i) {
        run(world, 0.5);
        // Compared with the last reading, not with cruising, so a surge part way through the 10 s
        // coast is caught even if it stays below the starting speed. The 1e-3 absorbs float noise.
        EXPECT_LE(car->speed(), previous + 1e-3f) << "never speeds up again";
        previous = car->speed();
    }
    EXPECT_LT(car->speed(), cruising * 0.5f);
}

struct ControlCase {
    const char* name;
    float forced;
    std::vector<std::pair<std::string, float>> axes;  // set one after the other, a frame apart
    float expectedGas;
};

class PlayerCarControls : public PlayerCar, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(PlayerCarControls, TheDriversControlsChangeTheThrottleOnlyWhenTheyChange) {
    car->forceThrottle(GetParam().forced);
    // With no axes the loop is skipped and the forced value alone must survive. Otherwise the
    // world runs on each value before the next replaces it: in Vertical 1 then 0, the press has to
    // be acted on before the release, which leaves the gas at 0 and does not bring back the forced
    // 1.
    for (auto& [axis, value] : GetParam().axes) {
        input->setAxis(axis, value);
        world.step(kFrame);
        world.step(kFrame);
    }
    run(world, 0.5);
    EXPECT_FLOAT_EQ(car->gasInput, GetParam().expectedGas);
}

INSTANTIATE_TEST_SUITE_P(
    Vehicles, PlayerCarControls,
    ::testing::Values(ControlCase{"ForcedOneHoldsWhileUntouched", 1.0f, {}, 1.0f},
                      ControlCase{"ForcedOneHoldsWhileSteering", 1.0f, {{"Horizontal", 1.0f}, {"Horizontal", 0.0f}}, 1.0f},
                      ControlCase{"PedalPressedTakesOver", 0.0f, {{"Vertical", 1.0f}}, 1.0f},
                      ControlCase{"PedalReleasedAfterAForcedOne", 1.0f, {{"Vertical", 1.0f}, {"Vertical", 0.0f}}, 0.0f},
                      ControlCase{"HalfPedal", 0.0f, {{"Vertical", 0.5f}}, 0.5f},
                      ControlCase{"BrakingIsNotThrottle", 1.0f, {{"Vertical", -1.0f}}, 0.0f}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(PlayerCar, SteeringRightTurnsRightAndLeftTurnsLeft) {
    car->forceThrottle(1.0f);
    input->setAxis("Horizontal", 1.0f);
    run(world, 2.0);
    EXPECT_GT(car->transform().position().x, 1.0f);
    EXPECT_GT(car->transform().forward().x, 0.2f) << "heading round to +X";
    input->setAxis("Horizontal", -1.0f);
    // Twice as long as the right turn, because the left lock must first undo that heading before
    // forward().x can fall below zero.
    run(world, 4.0);
    EXPECT_LT(car->transform().forward().x, 0.0f) << "and back round to the left";
    EXPECT_GT(car->transform().up().y, 0.9f) << "on its wheels all the while";
}

TEST_F(PlayerCar, BrakingStopsItAndThenReverses) {
    car->forceThrottle(1.0f);
    run(world, 3.0);
    input->setAxis("Vertical", -1.0f);  // brake (it also lets go of the forced throttle)
    run(world, 0.1);
    EXPECT_FLOAT_EQ(car->gasInput, 0.0f);
    // Minus one means not stopped yet. Zero can't serve, since a car already below 0.5 on the
    // first step records 0 * kFrame. If 600 steps pass without a stop, the value stays negative
    // and the assertion below ends the test.
    float stoppedAt = -1.0f;
    for (int i = 0; i < 600 && stoppedAt < 0.0f; ++i) {
        world.step(kFrame);
        if (car->speed() < 0.5f) stoppedAt = float(i) * float(kFrame);
    }
    ASSERT_GE(stoppedAt, 0.0f);
    EXPECT_LT(stoppedAt, 3.0f) << "hard braking from about 15 m/s";
    run(world, 2.0);
    EXPECT_LT(car->speed(), -2.0f) << "held on the brake when stopped, it reverses";
    EXPECT_GT(car->speed(), -car->ReverseSpeed - 0.5f);
}

TEST_F(PlayerCar, TheDrivingCanvasButtonsDriveTheTaggedCar) {
    engine::Object& pedal = world.createObject("Gas");
    auto& gas = pedal.addComponent<engine::VehicleControlButton>();
    gas.Control = VehicleControl::Gas;
    engine::Object& wheel = world.createObject("Right");
    auto& right = wheel.addComponent<engine::VehicleControlButton>();
    right.Control = VehicleControl::Right;
    EXPECT_EQ(gas.car(), car) << "found through the \"PlayerCar\" tag";

    const engine::PointerEvent touch;
    gas.onPointerDown(touch);
    right.onPointerDown(touch);
    run(world, 2.0);
    EXPECT_TRUE(car->pressed(VehicleControl::Gas));
    EXPECT_FLOAT_EQ(car->gasInput, 1.0f);
    EXPECT_FLOAT_EQ(car->steerInput, 1.0f);
    EXPECT_GT(car->speed(), 5.0f);
    EXPECT_GT(car->transform().position().x, 0.5f);

    gas.onPointerUp(touch);
    // The right button gets no onPointerUp, so only its deactivation can release it. It sits on
    // its own object, apart from the gas button, which is released the ordinary way.
    wheel.setActive(false);  // the canvas hidden with a finger still on the wheel
    world.step(kFrame);
    EXPECT_FALSE(car->pressed(VehicleControl::Right)) << "hiding the button lets go";
    EXPECT_FLOAT_EQ(car->gasInput, 0.0f);
    EXPECT_FLOAT_EQ(car->steerInput, 0.0f);
}

TEST_F(PlayerCar, AFrozenCarStaysPutWhateverTheThrottle) {
    auto* rb = car->getComponent<engine::Rigidbody>();
    rb->setConstraints(engine::RigidbodyConstraints::FreezeAll);
    rb->Drag = 8.0f;
    const glm::vec3 parked = car->transform().position();
    car->forceThrottle(1.0f);
    run(world, 2.0);
    EXPECT_LT(glm::length(car->transform().position() - parked), 0.01f);
    // The throttle is not forced again here: the 1.0 set while frozen must still be in force once
    // the constraints and drag are lifted.
    rb->setConstraints(engine::RigidbodyConstraints::None);
    rb->Drag = 0.0f;
    run(world, 2.0);
    EXPECT_GT(car->transform().position().z, parked.z + 3.0f) << "released, the forced throttle takes it away";
}

TEST_F(PlayerCar, ADisabledControllerLetsTheCarRoll) {
    car->forceThrottle(1.0f);
    run(world, 2.0);
    car->setEnabled(false);
    // Read after disabling but before any step, so it is the speed at the moment control ends.
    // From 10, for example, the car must still be above 8 and below 10.01 a second later.
    const float rolling = car->speed();
    run(world, 1.0);
    EXPECT_GT(car->speed(), rolling * 0.8f) << "no engine, no brakes: it rolls on";
    EXPECT_LT(car->speed(), rolling + 0.01f);
    EXPECT_EQ(car->getComponent<engine::VehicleBody>()->engineForce(), 0.0f);
}

}  // namespace
