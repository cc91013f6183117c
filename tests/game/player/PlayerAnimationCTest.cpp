// PlayerAnimationC: the walk, run and idle flags and the animator speed for
// every stick direction, walking or running, with and without Not_run, the
// rest band's exact edges, flags held while airborne or paused, the start-up
// defaults and a model swapped in by another component.

#include <gtest/gtest.h>

#include "PlayerTestWorld.h"

using namespace playertest;

namespace {

// One snapshot of the three animator bools, compared and printed as a unit, so a failed check
// shows all of them at once.
struct Flags {
    bool walk, run, idle;
    bool operator==(const Flags&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, with the
// bools as 0 or 1. It has to stay in the namespace of Flags to be found.
std::ostream& operator<<(std::ostream& os, const Flags& f) {
    return os << "{walk " << f.walk << ", run " << f.run << ", idle " << f.idle << "}";
}

// The braces follow the field order walk, run, idle. Reordering the struct would silently swap the
// meanings here and in the literals below.
Flags flagsOf(engine::Animator& a) { return {a.getBool("walk"), a.getBool("run"), a.getBool("idle")}; }
void setFlags(engine::Animator& a, const Flags& f) {
    a.setBool("walk", f.walk);
    a.setBool("run", f.run);
    a.setBool("idle", f.idle);
}

constexpr float kUntouched = 0.5f;  // the animator speed before the frame, to see whether it was set

// The state just before one frame (v, running, notRun, before) and what that frame must leave
// behind (after, speed, handHidden).
struct StickCase {
    const char* name;
    float v;
    bool running;
    bool notRun;
    Flags before;
    Flags after;
    float speed;
    bool handHidden;
};

class PlayerAnimationStick : public PlayerWorld, public ::testing::WithParamInterface<StickCase> {};

// The frames spent landing run the component too, so flags and speed are written only once she is
// down. The single frame that follows then accounts for the whole result.
TEST_P(PlayerAnimationStick, OneGroundedFrameSetsTheseFlags) {
    const StickCase& c = GetParam();
    floor();
    PlayerRig rig = makePlayer();
    engine::Object& hand = world.createObject("Hand");
    rig.animation->Handimage = &hand;
    ASSERT_TRUE(land(rig));

    // Set directly, because tapping Sprint would spend two frames and change her pace as well.
    rig.move->IsRunning = c.running;
    rig.animation->Not_run = c.notRun;
    setFlags(*rig.animator, c.before);
    rig.animator->Speed = kUntouched;
    stick(0, c.v);
    run(1);

    EXPECT_EQ(flagsOf(*rig.animator), c.after);
    EXPECT_FLOAT_EQ(rig.animator->Speed, c.speed);
    // The stick value is kept as read even inside the rest band: 0.01 is stored as 0.01, not
    // flattened to zero.
    EXPECT_FLOAT_EQ(rig.animation->moveVertical, c.v);
    EXPECT_EQ(hand.activeSelf(), !c.handHidden);
}

constexpr Flags kNone{false, false, false};
// Inside this unnamed namespace kWalk means these flags and hides playertest::kWalk, the walking
// speed of 2. A plain kRun is still the running speed, so the run flags are kRunF.
constexpr Flags kWalk{true, false, false};
constexpr Flags kRunF{false, true, false};
constexpr Flags kBoth{true, true, false};
constexpr Flags kIdle{false, false, true};

// Fields run name, v, running, notRun, before, after, speed, handHidden. ForwardRunningHeldToAWalk
// starts with run alone raised; running with Not_run set must leave walk alone at speed 1.3. The
// same input backward raises walk without clearing run, which gives kBoth.
INSTANTIATE_TEST_SUITE_P(
    Flags, PlayerAnimationStick,
    ::testing::Values(
        // Forward sets one flag and clears the other.
        StickCase{"ForwardWalking", 1, false, false, kRunF, kWalk, 1.0f, true},
        StickCase{"ForwardRunning", 1, true, false, kWalk, kRunF, 1.0f, true},
        StickCase{"ForwardRunningHeldToAWalk", 1, true, true, kRunF, kWalk, 1.3f, true},
        StickCase{"ForwardWalkingIgnoresNotRun", 1, false, true, kRunF, kWalk, 1.0f, true},
        StickCase{"JustPastTheRestBand", 0.0101f, false, false, kNone, kWalk, 1.0f, true},
        StickCase{"ForwardNeverClearsIdle", 1, false, false, Flags{false, false, true}, Flags{true, false, true}, 1.0f,
                  true},
        // Backward only ever raises a flag, and leaves the hint picture.
        StickCase{"BackwardWalking", -1, false, false, kRunF, kBoth, 1.0f, false},
        StickCase{"BackwardRunning", -1, true, false, kWalk, kBoth, 1.0f, false},
        StickCase{"BackwardRunningHeldToAWalk", -1, true, true, kRunF, kBoth, 1.3f, false},
        StickCase{"JustPastTheRestBandBackward", -0.0101f, false, false, kNone, kWalk, 1.0f, false},
        // The rest band, edges included: idle on, both others off, speed untouched.
        StickCase{"RestWalking", 0, false, false, kBoth, kIdle, kUntouched, false},
        StickCase{"RestRunning", 0, true, false, kBoth, kIdle, kUntouched, false},
        StickCase{"RestAtPlusEdge", 0.01f, true, true, kBoth, kIdle, kUntouched, false},
        StickCase{"RestAtMinusEdge", -0.01f, false, false, kBoth, kIdle, kUntouched, false}),
    [](const auto& param) { return std::string(param.param.name); });

// Idle is true in each expectation because a rest frame while landing raised it and neither stick
// direction clears it.
TEST_F(PlayerWorld, BackwardWhileRunningRaisesRunOverWalkAndRestClearsBoth) {
    floor();
    PlayerRig rig = makePlayer();
    ASSERT_TRUE(land(rig));
    stick(0, 1);
    run(10);
    EXPECT_EQ(flagsOf(*rig.animator), (Flags{true, false, true})) << "walking forward (idle was raised at rest)";

    // Walk is already up and backward only raises flags, so nothing changes until sprint adds run.
    stick(0, -1);
    run(5);
    EXPECT_EQ(flagsOf(*rig.animator), (Flags{true, false, true})) << "walking backward";
    tapButton("Sprint");
    run(5);
    EXPECT_EQ(flagsOf(*rig.animator), (Flags{true, true, true})) << "running backward raised run and left walk on";

    stick(0, 0);
    run(1);
    EXPECT_EQ(flagsOf(*rig.animator), (Flags{false, false, true}));
}

TEST_F(PlayerWorld, AirborneTheFlagsKeepTheirLastValues) {
    floor();
    PlayerRig rig = makePlayer();
    ASSERT_TRUE(land(rig));
    stick(0, 1);
    run(5);
    // Landing at rest raised idle and walking never lowers it, so it is cleared by hand. The flags
    // are then exactly kWalk, which a rest frame would visibly turn into kIdle.
    rig.animator->setBool("idle", false);
    run(1);
    ASSERT_EQ(flagsOf(*rig.animator), kWalk);

    // Lifted well clear of the floor, she falls with the stick at rest.
    rig.object->transform().setPosition(rig.position() + glm::vec3(0, 3, 0));
    stick(0, 0);
    int airborneFrames = 0;
    for (int i = 0; i < 120; ++i) {
        world.step(kFrame);
        // The landing frame leaves the loop before the checks, since the flags may change from
        // that frame on.
        if (rig.mover->isGrounded()) break;
        ++airborneFrames;
        EXPECT_EQ(flagsOf(*rig.animator), kWalk) << "frame " << i << " in the air";
        EXPECT_FLOAT_EQ(rig.animation->moveVertical, 0.0f) << "the stick is still read in the air";
    }
    // Guards against a loop that checked nothing. Falling 3 m at the default gravity of 20 takes
    // about 33 frames, well inside the limit of 120.
    EXPECT_GT(airborneFrames, 10);
    ASSERT_TRUE(rig.mover->isGrounded());
    run(1);
    EXPECT_EQ(flagsOf(*rig.animator), kIdle) << "back on the ground the rest branch runs";
}

TEST_F(PlayerWorld, PausedNothingIsReadOrSet) {
    floor();
    PlayerRig rig = makePlayer();
    ASSERT_TRUE(land(rig));
    // Landing raised idle, so the flags are cleared and the speed marked before time stops;
    // whatever is set during the pause would show.
    setFlags(*rig.animator, kNone);
    rig.animator->Speed = kUntouched;
    world.time().setTimeScale(0.0f);
    stick(0, 1);
    run(10);
    EXPECT_EQ(flagsOf(*rig.animator), kNone);
    EXPECT_FLOAT_EQ(rig.animator->Speed, kUntouched);
    // Still the value from landing with the stick at rest, although the stick is now fully
    // forward. In the air, by contrast, the stick is read.
    EXPECT_FLOAT_EQ(rig.animation->moveVertical, 0.0f);

    world.time().setTimeScale(1.0f);
    run(3);  // the first frame back is the mover's first real move since the pause
    EXPECT_EQ(flagsOf(*rig.animator), kWalk);
    EXPECT_FLOAT_EQ(rig.animation->moveVertical, 1.0f);
}

TEST_F(PlayerWorld, WithoutAnAnimatorFlagTheComponentLeavesTheModelAlone) {
    floor();
    PlayerRig rig = makePlayer();
    // Both fields are set before the first frame, because start-up runs inside land(). The 2.0
    // differs from the animator's default of 1.0, so applying it would be noticed.
    rig.animation->b_Animator = false;
    rig.animation->runMaxAnimationSpeed = 2.0f;
    ASSERT_TRUE(land(rig));
    EXPECT_FLOAT_EQ(rig.animator->Speed, 1.0f) << "no start-up speed either";
    stick(0, 1);
    run(5);
    // Not even idle is up, although she landed at rest.
    EXPECT_EQ(flagsOf(*rig.animator), kNone);
}

struct StartCase {
    const char* name;
    bool animatorDriven;
    float runMax;
    float speedAfterStart;
};

class PlayerAnimationStart : public PlayerWorld, public ::testing::WithParamInterface<StartCase> {};

// The component sits alone on an object with an animator, and neither player nor mainModel is
// assigned. One frame is enough for start-up to fill in both and set the speed. No floor is
// needed, as the speed does not wait for a grounded frame.
TEST_P(PlayerAnimationStart, UnsetReferencesMeanItsOwnObjectAndTheSpeedIsSet) {
    const StartCase& c = GetParam();
    engine::Object& self = world.createObject("Solo");
    auto& animator = self.addComponent<engine::Animator>();
    animator.setController(engine::AnimatorControllerAsset{"flags"});
    auto& animation = self.addComponent<game::PlayerAnimationC>();
    animation.b_Animator = c.animatorDriven;
    animation.runMaxAnimationSpeed = c.runMax;
    run(1);
    EXPECT_TRUE(animation.player == &self);
    EXPECT_TRUE(animation.mainModel == &self);
    EXPECT_FLOAT_EQ(animator.Speed, c.speedAfterStart);
    EXPECT_FALSE(log->containsText("MissingReference"));
    EXPECT_TRUE(log->contains("PlayerAnimationC on \"Solo\": \"Solo\" has no CharacterMover, so she never counts as "
                              "on the ground"))
        << "said once, so a mis-built player is found";
}

// The two rows with 0.8 carry the proof: it is applied when b_Animator is on and ignored when it
// is off. DefaultSpeed would read 1.0 either way.
INSTANTIATE_TEST_SUITE_P(Start, PlayerAnimationStart,
                         ::testing::Values(StartCase{"AnimatorDriven", true, 0.8f, 0.8f},
                                           StartCase{"DefaultSpeed", true, 1.0f, 1.0f},
                                           StartCase{"NotAnimatorDriven", false, 0.8f, 1.0f}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(PlayerWorld, ASwappedInModelIsTheOneDriven) {
    floor();
    PlayerRig rig = makePlayer();
    ASSERT_TRUE(land(rig));
    engine::Object& other = world.createObject("OtherModel", rig.object);
    auto& otherAnimator = other.addComponent<engine::Animator>();
    otherAnimator.setController(engine::AnimatorControllerAsset{"flags"});
    // Clears the idle flag left by landing, so a later write to the old model cannot go unseen.
    setFlags(*rig.animator, kNone);

    rig.animation->mainModel = &other;  // what the level controller's model change does
    stick(0, 1);
    // A single frame suffices, so the animator has to be looked up again as soon as mainModel
    // changes, not just at start-up.
    run(1);
    EXPECT_EQ(flagsOf(otherAnimator), kWalk);
    EXPECT_EQ(flagsOf(*rig.animator), kNone) << "the old model is left as it was";

    // A model without an animator is reported once and nothing breaks.
    engine::Object& bare = world.createObject("BareModel", rig.object);
    rig.animation->mainModel = &bare;
    // Five frames meet the bare model, yet the count below stays at one.
    run(5);
    EXPECT_EQ(log->count("PlayerAnimationC on \"Player\": the model \"Player/BareModel\" has no Animator"), 1u);
}

}  // namespace
