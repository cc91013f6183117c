// The action camera's close-up: the glide there and back over its time, the
// follow camera handed the camera again, a glide of no length, a placement
// that goes away; and the simple movers' paths after a known time, on game time.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/kits/FollowCamera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene3d/Camera.h"
#include "game/cutscenes/Action_Camera.h"
#include "game/cutscenes/RotateCar.h"
#include "game/cutscenes/TranslaeObject.h"
#include "game/cutscenes/move.h"

namespace {

// Steps small worlds by a fixed 1/60 s and compares positions, turns and speeds with values worked
// out by hand, so a frame count stands for a known time. The camera tests start from
// onFootCamera(), call Lerp() and follow the handover from the follow camera to the action camera
// and back through their enabled flags, the glide flags and the log. The mover tests put one
// component on an object and check where it is after a second or two. Changing the time scale
// between runs shows that the motion follows game time rather than the number of frames.
constexpr double kFrame = 1.0 / 60.0;

// Shared by the camera and mover tests. The destructor clears the follow camera's static handle
// before the world goes, so it does not carry over into the next test.
class MotionWorld : public ::testing::Test {
protected:
    MotionWorld() : m_scope(log) {}
    ~MotionWorld() override { engine::FollowCamera::Instance.reset(); }

    // At normal time scale 60 frames are one second; at a scale of 0.5 the same 60 frames are half
    // a second of game time.
    void run(int frames) {
        for (int i = 0; i < frames; ++i) world.step(kFrame);
    }
    // Yaw is in degrees about the vertical axis: 0 faces +z and 90 faces +x.
    engine::Object& placement(const std::string& name, glm::vec3 at, float yaw) {
        engine::Object& o = world.createObject(name);
        o.transform().setPosition(at);
        o.transform().setRotation(engine::Transform::eulerToQuat({0, yaw, 0}));
        return o;
    }
    // The on-foot camera: a camera, the follow camera on the player, and the action camera beside it, off.
    game::Action_Camera& onFootCamera() {
        engine::Object& player = placement("Player", {0, 0, 0}, 0);
        engine::Object& cam = world.createObject("MainCamera");
        cam.addComponent<engine::Camera>();
        cam.addComponent<engine::FollowCamera>().Target = &player;
        auto& action = cam.addComponent<game::Action_Camera>();
        // Off until Lerp() switches it on, so the follow camera has the camera at first.
        action.setEnabled(false);
        // Lets the components run their first frames before a test takes the camera over.
        run(2);
        return action;
    }
    float yawOf(const engine::Object& o) const { return o.transform().eulerAngles().y; }

    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::World world;

private:
    engine::ScopedLogSink m_scope;
};

TEST_F(MotionWorld, TheCloseUpGlidesThereAndBackOverItsTimeThenTheFollowCameraTakesOver) {
    game::Action_Camera& action = onFootCamera();
    engine::Object& cam = action.object();
    auto* follow = cam.getComponent<engine::FollowCamera>();
    engine::Object& from = placement("From", {0, 2, -4}, 0);
    engine::Object& closeUp = placement("CloseUp", {6, 2, 2}, 90);

    // Six units along x, six along z and a quarter turn, in one second.
    action.Lerp(&from, &closeUp, 1.0f);
    EXPECT_FALSE(follow->enabled()) << "the follow camera lets go at once";
    EXPECT_TRUE(action.enabled());
    EXPECT_TRUE(action.Lerping);

    run(30);  // half the glide
    // Half of the way from 0 to 6 in x is 3, and half of the way from -4 to 2 in z is -1.
    EXPECT_NEAR(cam.transform().position().x, 3.0f, 1e-3f);
    EXPECT_NEAR(cam.transform().position().z, -1.0f, 1e-3f);
    EXPECT_NEAR(yawOf(cam), 45.0f, 0.5f) << "half way round too";
    EXPECT_NEAR(action.timepassed, 0.5f, 1e-4f);

    run(30);  // the glide ends; the way back starts in the same frame
    EXPECT_FALSE(action.Lerping);
    EXPECT_TRUE(action.Lerpingback);
    EXPECT_TRUE(log->contains("going_back"));
    EXPECT_FALSE(follow->enabled());

    // The frame that ended the glide there was the first of the way back: 31 of its 60 frames.
    run(30);
    // 90 x (1 - 31/60) is 43.5 degrees, a little past half way because of the shared frame.
    EXPECT_NEAR(yawOf(cam), 90.0f * (1.0f - 31.0f / 60.0f), 0.5f) << "turning back from the close-up";
    EXPECT_GT(cam.transform().position().x, 0.0f);
    EXPECT_FALSE(log->contains("back_reached"));
    // 31 + 28 makes 59 of the 60 frames, so the glide must still be running; the single frame
    // after this completes it, the 119th in all.
    run(28);
    EXPECT_FALSE(log->contains("back_reached"));
    run(1);
    EXPECT_TRUE(log->contains("back_reached")) << "one second there, one second back, sharing a frame";
    EXPECT_TRUE(follow->enabled());
    EXPECT_FALSE(action.enabled());
    EXPECT_FALSE(action.Lerpingback);
    // The clock is back at zero and both flags are down, the state a later glide starts from.
    EXPECT_FLOAT_EQ(action.timepassed, 0.0f);
}

TEST_F(MotionWorld, FromItsOwnPlacementTheWayBackLeavesTheCameraAtTheCloseUp) {
    game::Action_Camera& action = onFootCamera();
    engine::Object& cam = action.object();
    engine::Object& closeUp = placement("CloseUp", {4, 3, 4}, 180);
    // The camera serves as its own starting placement, so the place to return to moves along with
    // it and the way back covers no distance.
    action.Lerp(&cam, &closeUp, 0.5f);
    // Exactly the half second of the glide there, so the way back has just begun.
    run(30);
    ASSERT_TRUE(action.Lerpingback);
    // Each frame of the way back starts from where the camera is, and the start is the camera.
    for (int i = 0; i < 40; ++i) {
        world.step(kFrame);
        // Leaves before the distance check, since on the frame that ends the way back the follow
        // camera is on again and may move the camera.
        if (!action.Lerpingback) break;
        EXPECT_NEAR(glm::distance(cam.transform().position(), closeUp.transform().position()), 0.0f, 1e-3f);
    }
    EXPECT_TRUE(log->contains("back_reached"));
    EXPECT_TRUE(cam.getComponent<engine::FollowCamera>()->enabled());
}

TEST_F(MotionWorld, AGlideOfNoTimeGoesAndComesBackInItsFirstFrame) {
    game::Action_Camera& action = onFootCamera();
    engine::Object& from = placement("From", {0, 2, -4}, 0);
    engine::Object& closeUp = placement("CloseUp", {6, 2, 2}, 90);
    action.Lerp(&from, &closeUp, 0.0f);
    // Both log lines have to appear after this single frame, so the two legs finish together.
    run(1);
    EXPECT_TRUE(log->contains("going_back"));
    EXPECT_TRUE(log->contains("back_reached"));
    EXPECT_FALSE(action.enabled());
    const glm::vec3 p = action.transform().position();
    // A division by the zero time would show up here as an infinite or undefined coordinate.
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "no division by a zero time";
}

TEST_F(MotionWorld, APausedGlideHoldsAndAGoneCloseUpHandsTheCameraBack) {
    game::Action_Camera& action = onFootCamera();
    engine::Object& from = placement("From", {0, 2, -4}, 0);
    engine::Object& closeUp = placement("CloseUp", {6, 2, 2}, 90);
    action.Lerp(&from, &closeUp, 0.0f);
    // With the clock stopped as well, both the elapsed time and the glide's time are zero, and 0 /
    // 0 would give NaN.
    world.time().setTimeScale(0.0f);
    run(5);
    const glm::vec3 p = action.transform().position();
    EXPECT_TRUE(std::isfinite(p.x)) << "a glide of no time while paused is no division by zero";
    world.time().setTimeScale(1.0f);

    action.Lerp(&from, &closeUp, 2.0f);
    world.time().setTimeScale(0.0f);
    run(30);
    // Compared with zero itself: 30 frames at time scale 0 must add nothing.
    EXPECT_FLOAT_EQ(action.timepassed, 0.0f) << "game time stopped, the glide waits";
    world.time().setTimeScale(1.0f);
    // Half a second into a glide of two, so the close-up disappears while the camera is still on
    // its way.
    run(30);
    world.destroy(closeUp);
    // Leaves room for the destroyed object to go and for the camera to notice it.
    run(2);
    EXPECT_FALSE(action.enabled());
    EXPECT_TRUE(action.getComponent<engine::FollowCamera>()->enabled());
    EXPECT_TRUE(log->containsText("placement is gone; the follow camera takes over"));
}

// --- Movers -------------------------------------------------------------------------

struct SlideCase {
    const char* name;
    bool forward, backward, left, right;
    float yaw;
    glm::vec3 after2s;  // where it is after 2 s at 1.5 units per second
};

// MotionWorld is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class Slide : public MotionWorld, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(Slide, AlongItsOwnAxes) {
    const SlideCase& c = GetParam();
    engine::Object& o = placement("Ball", {0, 0, 0}, c.yaw);
    auto& mover = o.addComponent<game::TranslaeObject>();
    mover.forward = c.forward;
    mover.backward = c.backward;
    mover.left = c.left;
    mover.right = c.right;
    mover.speed = 1.5f;
    // 120 frames are 2 s, and at 1.5 units per second that is the 3 units found in the table.
    run(120);
    const glm::vec3 p = o.transform().position();
    EXPECT_NEAR(p.x, c.after2s.x, 1e-3f);
    EXPECT_NEAR(p.y, c.after2s.y, 1e-3f);
    EXPECT_NEAR(p.z, c.after2s.z, 1e-3f);
}

// Directions add up without being scaled down: forward and right together give 3 units on each
// axis, about 4.24 along the diagonal. They are the object's own axes, so right after a half turn
// points to -x.
INSTANTIATE_TEST_SUITE_P(
    Movers, Slide,
    ::testing::Values(SlideCase{"Forward", true, false, false, false, 0, {0, 0, 3}},
                      SlideCase{"ForwardTurnedRight", true, false, false, false, 90, {3, 0, 0}},
                      SlideCase{"Backward", false, true, false, false, 0, {0, 0, -3}},
                      SlideCase{"Left", false, false, true, false, 0, {-3, 0, 0}},
                      SlideCase{"RightTurnedRound", false, false, false, true, 180, {-3, 0, 0}},
                      SlideCase{"ForwardAndRight", true, false, false, true, 0, {3, 0, 3}},
                      SlideCase{"ForwardAndBackwardCancel", true, true, false, false, 0, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MotionWorld, GoingForwardAndBackStaysPutButStillTurnsToItsTarget) {
    engine::Object& ball = placement("Ball", {0, 0, 0}, 0);
    engine::Object& child = placement("Child", {10, 0, 0}, 0);
    auto& mover = ball.addComponent<game::TranslaeObject>();
    mover.forward = true;
    mover.backward = true;
    mover.speed = 2.0f;
    mover.LookAtObject = &child;
    run(60);
    // Either direction alone would cover 2 units in this second. The margin is less than two
    // frames' steps of 2/60 = 0.033.
    EXPECT_LT(glm::length(ball.transform().position()), 0.05f);
    EXPECT_NEAR(yawOf(ball), 90.0f, 0.5f) << "it faces the child";
}

TEST_F(MotionWorld, ForwardTowardsATargetEndsAtTheTarget) {
    engine::Object& ball = placement("Ball", {0, 0, 0}, 0);
    // 6 and 8 are the short sides of a right triangle with a long side of 10, so the child is 10
    // units away and 5 units per second gets there in 2 s.
    engine::Object& child = placement("Child", {6, 0, 8}, 0);
    auto& mover = ball.addComponent<game::TranslaeObject>();
    mover.forward = true;
    mover.speed = 5.0f;
    mover.LookAtObject = &child;
    run(60);
    // The first frame moves straight on; from then on it heads for the child, 10 m away.
    EXPECT_NEAR(glm::distance(ball.transform().position(), child.transform().position()), 5.0f, 0.1f);
    run(60);
    // One step is 5/60 = 0.083 units, so the margin still allows the ball to step over the target
    // and turn back.
    EXPECT_LT(glm::distance(ball.transform().position(), child.transform().position()), 0.1f) << "there, and it stays";
}

TEST_F(MotionWorld, TheMoversRunOnGameTime) {
    engine::Object& ball = placement("Ball", {0, 0, 0}, 0);
    auto& slide = ball.addComponent<game::TranslaeObject>();
    slide.forward = true;
    slide.speed = 2.0f;
    engine::Object& crate = world.createObject("Crate");
    crate.addComponent<engine::BoxCollider>();
    auto& body = crate.addComponent<engine::Rigidbody>();
    // Without gravity the body's velocity changes through the push alone, which lets the paused
    // check ask for equality.
    body.UseGravity = false;
    crate.addComponent<game::move>().speed = 100.0f;
    // Gets both movers going before the clock stops.
    run(1);
    world.time().setTimeScale(0.0f);
    const glm::vec3 ballAt = ball.transform().position();
    const glm::vec3 crateSpeed = body.velocity();
    run(60);
    EXPECT_EQ(ball.transform().position(), ballAt) << "paused, nothing slides";
    EXPECT_EQ(body.velocity(), crateSpeed) << "paused, nothing is pushed";
    world.time().setTimeScale(0.5f);
    run(60);
    // 60 frames at half time are 0.5 s, and 2 units per second over that is 1 unit.
    EXPECT_NEAR(ball.transform().position().z - ballAt.z, 1.0f, 1e-3f) << "half the time, half the way";
}

TEST_F(MotionWorld, RotateCarSpinsItsDegreesEverySpeedSecondsOnGameTime) {
    engine::Object& spinner = placement("Spinner", {0, 0, 0}, 0);
    auto& spin = spinner.addComponent<game::RotateCar>();
    // Pins the defaults that the expected angles rely on: 90 degrees in 4 s is 22.5 degrees per
    // second.
    EXPECT_FLOAT_EQ(spin.speed, 4.0f);
    EXPECT_EQ(spin.x, 90);
    // Only the turn about y is left, so the yaw can be read directly.
    spin.x = 0;
    spin.z = 0;
    run(120);
    EXPECT_NEAR(yawOf(spinner), 45.0f, 0.05f) << "90 degrees every 4 s";
    world.time().setTimeScale(0.5f);
    run(120);
    // 120 frames at half time are one second, which adds 22.5 to the 45 degrees already turned.
    EXPECT_NEAR(yawOf(spinner), 67.5f, 0.05f) << "half speed at half time";
    world.time().setTimeScale(0.0f);
    run(60);
    EXPECT_NEAR(yawOf(spinner), 67.5f, 0.05f);
}

TEST_F(MotionWorld, RotateCarWithTheDefaultsTurnsAboutEachAxis) {
    engine::Object& spinner = placement("Spinner", {0, 0, 0}, 0);
    spinner.addComponent<game::RotateCar>();
    run(60);
    // One second: 22.5 degrees about each of its own axes, applied frame by frame.
    const glm::quat q = spinner.transform().rotation();
    // The angle of the whole rotation is twice the arc cosine of w. The absolute value is there
    // because q and -q are the same rotation, and the limit of 1 keeps a rounding error out of
    // acos.
    const float angle = glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(q.w))));
    // Three turns of 22.5 degrees about axes at right angles combine to roughly 22.5 x 1.73 = 39
    // degrees; a single axis would stay below this bound.
    EXPECT_GT(angle, 30.0f);
    EXPECT_LT(angle, 45.0f);
}

TEST_F(MotionWorld, RotateCarWithASpeedOfZeroWarnsAndHoldsStill) {
    // Starts at 30 degrees, so holding still can be told from being reset to zero.
    engine::Object& spinner = placement("Spinner", {0, 0, 0}, 30);
    spinner.addComponent<game::RotateCar>().speed = 0.0f;
    run(30);
    EXPECT_NEAR(yawOf(spinner), 30.0f, 1e-3f);
    const glm::quat q = spinner.transform().rotation();
    EXPECT_TRUE(std::isfinite(q.w));
    // The count over 30 frames is one, so the warning is not repeated each frame.
    EXPECT_EQ(log->count("RotateCar on \"Spinner\": speed 0.000000 cannot divide the turn; it does not spin"), 1u);
}

TEST_F(MotionWorld, MovePushesItsBodyWithASteadyForce) {
    engine::Object& crate = world.createObject("Crate");
    crate.addComponent<engine::BoxCollider>();
    auto& body = crate.addComponent<engine::Rigidbody>();
    body.UseGravity = false;
    body.Mass = 2.0f;
    auto& push = crate.addComponent<game::move>();
    push.speed = 100.0f;  // 100 x 0.02 = 2 N on 2 kg: 1 m/s each second
    run(60);  // 50 physics steps
    // The test never sets rb, so the component has found the body on its own object.
    EXPECT_EQ(push.rb.get(), &body);
    EXPECT_NEAR(body.velocity().z, 1.0f, 0.03f);
    // The push is along z and nothing may leak into x.
    EXPECT_NEAR(body.velocity().x, 0.0f, 1e-4f);
    const float z = crate.transform().position().z;
    // Half of 1 m/s² times one second squared is 0.5 m; the margin covers the physics advancing in
    // steps.
    EXPECT_NEAR(z, 0.5f, 0.05f) << "uniformly accelerated: half a metre in the first second";
}

}  // namespace
