// PlayerMove: steering relative to her facing (never turning her), gravity in
// the air and one frame of it on the ground, the sprint toggle with its
// button look and its landing rule, the hint arrow and the level-1 joystick,
// and standing still when paused or disabled.

#include <gtest/gtest.h>

#include <cmath>

#include "PlayerTestWorld.h"

using namespace playertest;

namespace {

// --- Steering ---------------------------------------------------------------

struct FacingCase {
    const char* name;
    float yaw;
    float h, v;
    float scale;
    glm::vec3 perSecond;  // expected world displacement per second at walking speed 1
};

// Each row gets a fresh world, so position and facing never carry over from another case.
class PlayerMoveFacing : public PlayerWorld, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(PlayerMoveFacing, TheStickMovesHerRelativeToHerOwnFacing) {
    const FacingCase& c = GetParam();
    floor();
    PlayerRig rig = makePlayer({0, 0.01f, 0}, c.yaw);
    // Scaled before landing, so she settles on the floor at the size she will walk with.
    rig.object->transform().setLocalScale(glm::vec3(c.scale));
    ASSERT_TRUE(land(rig));
    const glm::quat facing = rig.object->transform().rotation();
    const glm::vec3 before = rig.position();

    stick(c.h, c.v);
    // Sixty frames are one second, so the distance covered equals the speed.
    run(60);
    const glm::vec3 moved = rig.position() - before;
    // For DiagonalTurnedRound this is (-1, 0, -1) * 2: two units along each axis, about 2.83 in
    // all.
    const glm::vec3 expected = c.perSecond * kWalk;
    EXPECT_NEAR(moved.x, expected.x, 0.02f);
    EXPECT_NEAR(moved.z, expected.z, 0.02f);
    EXPECT_NEAR(moved.y, 0.0f, 0.02f) << "she stays on the floor";
    EXPECT_TRUE(rig.mover->isGrounded());
    const glm::quat after = rig.object->transform().rotation();
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1;
    // hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(after, facing)), 1.0f, 1e-5f) << "walking never turns her";
    EXPECT_FLOAT_EQ(rig.move->moveVertical, c.v);
}

// Yaw 0 faces +Z and a positive yaw turns her towards +X. At 90 degrees forward is therefore +X
// and her right, once +X, is -Z, which gives the third row.
INSTANTIATE_TEST_SUITE_P(
    Steering, PlayerMoveFacing,
    ::testing::Values(FacingCase{"ForwardFacingNorth", 0, 0, 1, 1, {0, 0, 1}},
                      FacingCase{"ForwardTurnedRight", 90, 0, 1, 1, {1, 0, 0}},
                      FacingCase{"RightTurnedRightGoesSouth", 90, 1, 0, 1, {0, 0, -1}},
                      FacingCase{"BackTurnedLeft", -90, 0, -1, 1, {1, 0, 0}},
                      // The stick vector is not normalised: a full diagonal is faster than straight on.
                      FacingCase{"DiagonalTurnedRound", 180, 1, 1, 1, {-1, 0, -1}},
                      FacingCase{"HalfStick", 0, 0, 0.5f, 1, {0, 0, 0.5f}},
                      FacingCase{"ScaledUpIsNotFaster", 0, 0, 1, 3, {0, 0, 1}}),
    [](const auto& param) { return std::string(param.param.name); });

// --- Gravity ----------------------------------------------------------------

TEST_F(PlayerWorld, GravityBuildsUpInTheAirAndRestartsEachGroundedFrame) {
    floor();
    // Starts high enough that ten frames of falling end far above the floor: the drop is 20 / 3600
    // * 55, about 0.31, leaving her near 4.69.
    PlayerRig rig = makePlayer({0, 5, 0});
    EXPECT_FLOAT_EQ(rig.move->gravity, 20.0f) << "the fall every scene gets unless it says otherwise";
    run(10);
    ASSERT_FALSE(rig.mover->isGrounded());
    // Ten frames of 20 / 60 add up to about -3.33.
    EXPECT_NEAR(rig.move->moveDirection.y, -20.0f * 10 * kDt, 1e-4f);
    // Each frame moves by the velocity after that frame's gravity: 1 + 2 + ... + 10 steps of g dt dt.
    EXPECT_NEAR(rig.position().y, 5.0f - 20.0f * kDt * kDt * 55.0f, 1e-3f);

    ASSERT_TRUE(land(rig));
    run(30);
    EXPECT_TRUE(rig.mover->isGrounded());
    // About -0.33. Gravity added up over the 30 grounded frames would read -10 or beyond, so the
    // vertical speed must restart each frame.
    EXPECT_NEAR(rig.move->moveDirection.y, -20.0f * kDt, 1e-5f) << "one frame of gravity, not a fall's worth";
    EXPECT_NEAR(rig.position().y, 0.0f, 0.02f);

    // Changed in mid-play: the next frame must already use it, giving 5 / 60, about -0.083.
    rig.move->gravity = 5.0f;
    run(1);
    EXPECT_NEAR(rig.move->moveDirection.y, -5.0f * kDt, 1e-5f) << "the scene's gravity is used";
}

// --- Sprint -------------------------------------------------------------------

TEST_F(PlayerWorld, SprintTogglesStateSpeedAndTheButtonsLook) {
    floor();
    PlayerRig rig = makePlayer();
    ASSERT_TRUE(land(rig));
    EXPECT_FLOAT_EQ(rig.move->speedTemp, kWalk) << "the walking speed is kept at start";

    tapButton("Sprint");
    EXPECT_TRUE(rig.move->IsRunning);
    // Walkspeed is the pace in force, not a constant: sprinting overwrites it with RunSpeed. The
    // walking value survives only in speedTemp, and the next press restores it from there.
    EXPECT_FLOAT_EQ(rig.move->Walkspeed, kRun);
    EXPECT_EQ(rig.sprites->neutralSprite().path, "controls/run");
    EXPECT_FLOAT_EQ(rig.move->speedTemp, kWalk);

    stick(0, 1);
    // One frame under the new stick before measuring, so the 30 frames after it are all at full
    // pace: 5 * 0.5 = 2.5 units.
    run(1);
    const float z0 = rig.position().z;
    run(30);
    EXPECT_NEAR(rig.position().z - z0, kRun * 0.5f, 0.02f) << "running pace";

    tapButton("Sprint");
    EXPECT_FALSE(rig.move->IsRunning);
    EXPECT_FLOAT_EQ(rig.move->Walkspeed, kWalk);
    EXPECT_EQ(rig.sprites->neutralSprite().path, "controls/walk");
    // Taken after the tap's two frames, so the switch itself is not part of the measured distance.
    const float z1 = rig.position().z;
    run(30);
    EXPECT_NEAR(rig.position().z - z1, kWalk * 0.5f, 0.02f) << "back to walking pace";

    // Holding the button is one press, not a toggle every frame.
    input->setButton("Sprint", true);
    // An even number on purpose of the check: toggling once a frame would end back at walking
    // after 20 frames and fail below.
    run(20);
    EXPECT_TRUE(rig.move->IsRunning);
    input->setButton("Sprint", false);
    run(1);
    EXPECT_TRUE(rig.move->IsRunning);
}

TEST_F(PlayerWorld, SprintInTheAirSwitchesAtOnceButThePaceOnlyOnLanding) {
    // A ledge 1 m above a lower floor; she walks off its far edge.
    floor(0.0f, {0, 0}, {4, 4}, "Ledge");
    // The ledge slab is 1 thick, so it rests exactly on this floor. Its edge lies at z = 2, about
    // a second's walk away and within the 120 frames allowed.
    floor(-1.0f, {0, 0}, {200, 200}, "Below");
    PlayerRig rig = makePlayer({0, 0.01f, 0});
    ASSERT_TRUE(land(rig));
    stick(0, 1);
    bool airborne = false;
    for (int i = 0; i < 120 && !airborne; ++i) {
        world.step(kFrame);
        // Clear of the edge: in the air and already below the ledge's top.
        airborne = !rig.mover->isGrounded() && rig.position().y < -0.05f;
    }
    ASSERT_TRUE(airborne) << "she never left the ledge";

    // Pressed by hand, as tapButton() would step a second frame before the checks. The fall of 1 m
    // lasts only about 19 frames.
    input->setButton("Sprint", true);
    world.step(kFrame);
    input->setButton("Sprint", false);
    ASSERT_FALSE(rig.mover->isGrounded()) << "the press must land while she is in the air";
    EXPECT_TRUE(rig.move->IsRunning);
    EXPECT_FLOAT_EQ(rig.move->Walkspeed, kRun);
    EXPECT_EQ(rig.sprites->neutralSprite().path, "controls/run") << "the button shows running at once";

    // Still in the air: the horizontal velocity is the walking one she left with.
    EXPECT_NEAR(rig.move->moveDirection.z, kWalk, 1e-4f);
    float z = rig.position().z;
    world.step(kFrame);
    // She may touch down in this very frame, and then the walking pace is no longer required. In
    // the air the step is 2 / 60, about 0.033, against 0.083 at running pace.
    if (!rig.mover->isGrounded()) {
        EXPECT_NEAR(rig.position().z - z, kWalk * kDt, 1e-3f);
    }

    ASSERT_TRUE(land(rig));
    // Gives her grounded frames in which the horizontal velocity is worked out again from
    // Walkspeed.
    run(2);
    EXPECT_NEAR(rig.move->moveDirection.z, kRun, 1e-4f) << "landed: the running pace";
    z = rig.position().z;
    run(30);
    EXPECT_NEAR(rig.position().z - z, kRun * 0.5f, 0.03f);
    EXPECT_LT(rig.position().y, -0.9f) << "on the lower floor";
}

TEST_F(PlayerWorld, SettingRunningDirectlyKeepsThePaceAndTheNextPressWalks) {
    floor();
    PlayerRig rig = makePlayer();
    ASSERT_TRUE(land(rig));

    // What a cutscene does to leave her running.
    rig.move->Sprint(true);
    EXPECT_TRUE(rig.move->IsRunning);
    // The overload without an argument reads the flag; the one with an argument writes it and
    // nothing else.
    EXPECT_TRUE(rig.move->Sprint());
    stick(0, 1);
    run(1);
    const float z = rig.position().z;
    run(30);
    EXPECT_NEAR(rig.position().z - z, kWalk * 0.5f, 0.02f) << "the flag alone does not change the pace";
    EXPECT_EQ(rig.sprites->neutralSprite().path, "controls/walk") << "nor the button";

    // The press flips the flag, so from true it goes to walking, even though her pace never rose.
    // It takes two presses to make her run after such a call.
    tapButton("Sprint");
    EXPECT_FALSE(rig.move->IsRunning) << "the next press goes to walking";
    EXPECT_FLOAT_EQ(rig.move->Walkspeed, kWalk);

    // The speed accessors write the fields the toggle uses.
    rig.move->SprintSpeed(7.0f);
    EXPECT_FLOAT_EQ(rig.move->RunSpeed, 7.0f);
    // She is walking here, so this press copies the new RunSpeed of 7 into Walkspeed, which
    // speed() reads.
    tapButton("Sprint");
    EXPECT_FLOAT_EQ(rig.move->speed(), 7.0f);
    // Written while she runs, this replaces the pace in force and leaves RunSpeed at 7, as the
    // last check confirms.
    rig.move->speed(1.0f);
    EXPECT_FLOAT_EQ(rig.move->Walkspeed, 1.0f);
    EXPECT_FLOAT_EQ(rig.move->SprintSpeed(), 7.0f);
}

// --- The hint arrow and the joystick ------------------------------------------

struct ArrowCase {
    const char* name;
    bool arrowSet;
    int level;
    bool joystickShown;
};

class PlayerMoveArrow : public PlayerWorld, public ::testing::WithParamInterface<ArrowCase> {};

// The joystick needs both conditions: an arrow that is set and level ID 1. The arrow itself goes
// in any of the tested levels, provided it is set.
TEST_P(PlayerMoveArrow, TheFirstSprintHidesTheArrowAndInLevelOneBringsTheStick) {
    const ArrowCase& c = GetParam();
    floor();
    PlayerRig rig = makePlayer();
    game::GameManager& gm = levelController(c.level);
    engine::Object& joystick = world.createObject("Joystick");
    // Hidden beforehand, so if it is active afterwards the sprint press showed it.
    joystick.setActive(false);
    gm.Joystick = &joystick;
    engine::Object& arrow = world.createObject("Arrow");
    auto& arrowImage = arrow.addComponent<engine::Image>();
    if (c.arrowSet) rig.move->Arrow = &arrowImage;
    ASSERT_TRUE(land(rig));

    tapButton("Sprint");
    EXPECT_TRUE(rig.move->IsRunning);
    EXPECT_FLOAT_EQ(rig.move->Walkspeed, kRun);
    EXPECT_EQ(rig.sprites->neutralSprite().path, "controls/run");
    EXPECT_EQ(arrow.activeSelf(), !c.arrowSet);
    EXPECT_EQ(joystick.activeSelf(), c.joystickShown);

    // Going back to walking leaves both alone.
    joystick.setActive(false);
    // The joystick was hidden again just above, so a press back to walking that ran the hint code
    // once more would bring it back.
    tapButton("Sprint");
    EXPECT_FALSE(joystick.activeSelf());
    EXPECT_FALSE(log->containsText("MissingReference")) << "an unset arrow is not an error";
}

// The rows vary one condition at a time around ArrowInLevelOne, the only one that shows the
// joystick.
INSTANTIATE_TEST_SUITE_P(Sprint, PlayerMoveArrow,
                         ::testing::Values(ArrowCase{"NoArrowInLevelOne", false, 1, false},
                                           ArrowCase{"ArrowInLevelOne", true, 1, true},
                                           ArrowCase{"ArrowInLevelTwo", true, 2, false},
                                           ArrowCase{"ArrowInLevelZero", true, 0, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// levelController() is not called, so no GameManager is registered when the arrow is handled; the
// press must still finish and switch the pace.
TEST_F(PlayerWorld, WithoutALevelControllerTheArrowStillGoesAndSheKeepsMoving) {
    floor();
    PlayerRig rig = makePlayer();
    engine::Object& arrow = world.createObject("Arrow");
    rig.move->Arrow = &arrow.addComponent<engine::Image>();
    ASSERT_TRUE(land(rig));
    stick(0, 1);
    tapButton("Sprint");
    EXPECT_FALSE(arrow.activeSelf());
    const float z = rig.position().z;
    run(30);
    EXPECT_NEAR(rig.position().z - z, kRun * 0.5f, 0.02f);
}

// --- Holding her still --------------------------------------------------------

TEST_F(PlayerWorld, PausedOrDisabledSheStaysWhereSheIs) {
    floor();
    PlayerRig rig = makePlayer();
    ASSERT_TRUE(land(rig));
    stick(0, 1);

    // Frames are still stepped with the full 1/60 s; only the scale makes the game time zero.
    world.time().setTimeScale(0.0f);
    glm::vec3 at = rig.position();
    run(30);
    EXPECT_NEAR(glm::distance(rig.position(), at), 0.0f, 1e-5f) << "no game time, no movement";
    world.time().setTimeScale(1.0f);
    run(30);
    // Half a second of walking covers about 1 unit. The bound of 0.5 leaves room for a slow first
    // frame after the pause.
    EXPECT_GT(rig.position().z - at.z, 0.5f) << "she walks on once time runs again";

    // A task holds her in place by switching the component off.
    rig.move->setEnabled(false);
    // Measured afresh, since she has walked on since the pause.
    at = rig.position();
    run(30);
    EXPECT_NEAR(glm::distance(rig.position(), at), 0.0f, 1e-5f);
    rig.move->setEnabled(true);
    run(30);
    EXPECT_GT(rig.position().z - at.z, 0.5f);
}

TEST_F(PlayerWorld, ASprintButtonWithoutItsLookIsReportedOnceAndDoesNotStopHer) {
    floor();
    PlayerRig rig = makePlayer();
    // Replaced before the first frame, so she never starts with the proper button.
    rig.move->CFSprint = &world.createObject("BareButton");
    ASSERT_TRUE(land(rig));
    stick(0, 1);
    // Three presses go to running, walking and running again, so an odd number leaves her at
    // running pace for the checks. Each one has a look to change, but the missing component is
    // logged once.
    tapButton("Sprint");
    tapButton("Sprint");
    tapButton("Sprint");
    EXPECT_EQ(log->count("PlayerMove on \"Player\": the sprint button \"BareButton\" has no "
                         "TouchControlsButtonSprites, so the sprint button does not show walking or running"),
              1u);
    EXPECT_TRUE(rig.move->IsRunning);
    const float z = rig.position().z;
    run(30);
    EXPECT_NEAR(rig.position().z - z, kRun * 0.5f, 0.02f);
}

}  // namespace
