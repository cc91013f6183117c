// The animator as game code sees it: parameters, states and layer weights
// after a sequence of calls and frames; holding when disabled or paused;
// root motion; unknown names; and what a broken state machine file says.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetRegistry.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace {

namespace fs = std::filesystem;
using engine::Animator;
using engine::World;

// Steps a World frame by frame and reads back what the Animator shows: states, normalized time,
// layer weights, root motion and warnings. HeroAnimator sets up one object with the hero
// controller, and two parameterized fixtures build on it, for sequences of calls and for unknown
// names. BrokenAnimatorFile skips the component and hands small JSON files straight to
// AnimatorController::readFile. Two more tests make their own World, for a controller that does
// not exist and for the player's.
const std::string kFixtures = std::string(VELMORRA_TEST_FIXTURES) + "/present";
constexpr double kFrame = 1.0 / 60;

// Runs whole frames, rounded to the nearest, so 0.1 is 6 steps and 0.25 is 15; truncating could
// lose a step to floating-point error.
void run(World& world, double seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) world.step(kFrame);
}

class HeroAnimator : public ::testing::Test {
protected:
    void SetUp() override {
        world.assets().addRootFront(kFixtures);
        auto& hero = world.createObject("Hero");
        anim = &hero.addComponent<Animator>();
        anim->setController(engine::AnimatorControllerAsset{"hero"});
        world.step(kFrame);
    }
    // Members are built in this order and destroyed in reverse, so the sink is in place for the
    // whole life of the world.
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope{log};
    World world;
    Animator* anim = nullptr;
};

TEST_F(HeroAnimator, StartsInTheDefaultStatesWithDefaultParameters) {
    EXPECT_EQ(anim->currentState(0), "idle");
    EXPECT_EQ(anim->currentState(1), "empty");
    EXPECT_EQ(anim->layerCount(), 2);
    EXPECT_EQ(anim->layerIndex("Arms"), 1);
    EXPECT_FLOAT_EQ(anim->layerWeight(0), 1.0f);
    EXPECT_FLOAT_EQ(anim->layerWeight(1), 0.0f);
    EXPECT_TRUE(anim->getBool("idle"));
    EXPECT_FALSE(anim->getBool("walk"));
    EXPECT_FLOAT_EQ(anim->getFloat("speed"), 1.0f);
    EXPECT_EQ(anim->getInteger("mood"), 0);
    EXPECT_FALSE(log->containsText("Animator")) << "nothing to warn about";
}

// One step of a sequence: a call on the animator, then some frames.
struct Step {
    // Called before the frames run, so a flag set here is there for the first of them; a seconds
    // value of kFrame therefore asks what a single update does.
    std::function<void(Animator&)> call;
    double seconds;
};

struct Expect {
    // Only base has no default, so {"walk"} also demands that the Arms layer is still in empty at
    // weight 0 and that no transition is under way on the base layer.
    std::string base;
    std::string arms = "empty";
    float armsWeight = 0.0f;
    std::string next = "";  // the base layer's transition target, "" when none
};

struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    Expect expect;
};

// HeroAnimator is already a gtest Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class AnimatorSequence : public HeroAnimator, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(AnimatorSequence, EndsInTheExpectedStates) {
    for (const auto& s : GetParam().steps) {
        s.call(*anim);
        run(world, s.seconds);
    }
    const auto& e = GetParam().expect;
    EXPECT_EQ(anim->currentState(0), e.base);
    EXPECT_EQ(anim->currentState(1), e.arms);
    EXPECT_FLOAT_EQ(anim->layerWeight(1), e.armsWeight);
    EXPECT_EQ(anim->nextState(0), e.next);
    EXPECT_EQ(anim->isInTransition(0), !e.next.empty());
}

auto setBool(const char* name, bool value) {
    return [=](Animator& a) { a.setBool(name, value); };
}
auto nothing() {
    return [](Animator&) {};
}

// During a cross-fade the current state is still the old one: 6 frames after run is set, the
// states read walk with run as next, and after 15 frames run alone, so the fade must end between
// those points. Run set without walk stays in idle. A disabled animator holds its state for 30
// frames with walk set but keeps the flag, so one frame after it is enabled again it is in walk.
// gtest needs the case names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Anim, AnimatorSequence,
    ::testing::Values(
        SequenceCase{"FlagTakesEffectTheSameFrame", {{setBool("walk", true), kFrame}}, {"walk"}},
        SequenceCase{"ClearingTheFlagComesBack", {{setBool("walk", true), 0.1}, {setBool("walk", false), kFrame}}, {"idle"}},
        SequenceCase{"CrossFadeIsUnderWay",
                     {{setBool("walk", true), kFrame}, {setBool("run", true), 0.1}},
                     {"walk", "empty", 0.0f, "run"}},
        SequenceCase{"CrossFadeCompletes", {{setBool("walk", true), kFrame}, {setBool("run", true), 0.25}}, {"run"}},
        SequenceCase{"RunWithoutWalkNeverStarts", {{setBool("run", true), 0.5}}, {"idle"}},
        SequenceCase{"TriggerFromAnyState",
                     {{setBool("walk", true), kFrame}, {setBool("run", true), 0.3},
                      {[](Animator& a) { a.setTrigger("wave"); }, kFrame}},
                     {"wave"}},
        SequenceCase{"WaveEndsByItsExitTimeAndTheTriggerIsSpent",
                     {{[](Animator& a) { a.setTrigger("wave"); }, 0.6}},
                     {"idle"}},
        SequenceCase{"ResetTriggerCancelsIt",
                     {{[](Animator& a) {
                           // Both calls run before any frame, so no update sees the trigger set.
                           a.setTrigger("wave");
                           a.resetTrigger("wave");
                       },
                       0.1}},
                     {"idle"}},
        SequenceCase{"IntegerEquals", {{[](Animator& a) { a.setInteger("mood", 3); }, kFrame}}, {"cheer"}},
        SequenceCase{"IntegerNotEquals",
                     {{[](Animator& a) { a.setInteger("mood", 3); }, 0.1},
                      {[](Animator& a) { a.setInteger("mood", 2); }, kFrame}},
                     {"idle"}},
        SequenceCase{"FloatOnASecondLayer", {{[](Animator& a) { a.setFloat("speed", 2.0f); }, kFrame}},
                     {"idle", "carry", 0.0f}},
        SequenceCase{"LayerWeightIsKept", {{[](Animator& a) { a.setLayerWeight(1, 0.7f); }, 0.2}},
                     {"idle", "empty", 0.7f}},
        SequenceCase{"LayerWeightIsClamped", {{[](Animator& a) { a.setLayerWeight(1, 3.0f); }, kFrame}},
                     {"idle", "empty", 1.0f}},
        SequenceCase{"PlayOnALayer", {{[](Animator& a) { a.play("carry", 1); }, kFrame}}, {"idle", "carry"}},
        SequenceCase{"PlayFindsTheLayer", {{[](Animator& a) { a.play("carry"); }, kFrame}}, {"idle", "carry"}},
        SequenceCase{"PlayedStateHoldsWithoutTransitions", {{[](Animator& a) { a.play("fasttray"); }, 1.0}}, {"fasttray"}},
        SequenceCase{"CrossFadeFromCode",
                     {{[](Animator& a) { a.crossFade("run", 0.5f); }, 0.25}},
                     {"idle", "empty", 0.0f, "run"}},
        SequenceCase{"DisabledHolds",
                     {{[](Animator& a) { a.setEnabled(false); }, kFrame}, {setBool("walk", true), 0.5}},
                     {"idle"}},
        SequenceCase{"ReEnabledCatchesUp",
                     {{[](Animator& a) { a.setEnabled(false); }, kFrame},
                      {setBool("walk", true), 0.5},
                      {[](Animator& a) { a.setEnabled(true); }, kFrame}},
                     {"walk"}},
        SequenceCase{"NothingHappensByItself", {{nothing(), 2.0}}, {"idle"}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(HeroAnimator, PlaySwitchesAtOnceAndTimeFollowsSpeeds) {
    anim->play("fasttray");
    EXPECT_EQ(anim->currentState(), "fasttray") << "no frame needed";
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.0f);
    run(world, 0.25);
    // A one-second still played at state speed 2.
    EXPECT_NEAR(anim->normalizedTime(), 0.5f, 1e-4);
    // The rate is the product of both speeds, 2 times 0.5, so half a second adds 0.5 to the 0.5
    // already there.
    anim->Speed = 0.5f;
    run(world, 0.5);
    EXPECT_NEAR(anim->normalizedTime(), 1.0f, 1e-4);
    anim->play("walk", 0, 0.25f);
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.25f);
}

TEST_F(HeroAnimator, GameTimeStoppedFreezesIt) {
    anim->setBool("walk", true);
    run(world, 0.2);
    const float t = anim->normalizedTime();
    world.time().setTimeScale(0);
    // Set while time stands still: the flag is stored and the 30 steps do nothing with it, then
    // the first step after time resumes takes the transition.
    anim->setBool("walk", false);
    run(world, 0.5);
    EXPECT_EQ(anim->currentState(), "walk") << "no transition while paused";
    EXPECT_EQ(anim->normalizedTime(), t);
    world.time().setTimeScale(1);
    world.step(kFrame);
    EXPECT_EQ(anim->currentState(), "idle");
}

TEST_F(HeroAnimator, RootMotionCarriesTheObjectAlongItsFacing) {
    auto& t = anim->transform();
    // Turned a quarter, so motion along the clip's forward axis must show up in x and leave z at
    // zero; ignoring the rotation would do the reverse.
    t.setEulerAngles({0, 90, 0});  // facing +X
    anim->setBool("walk", true);
    run(world, 1.0);
    EXPECT_NEAR(t.position().x, 0.0f, 1e-5) << "off by default";

    // The walk has already played for a second with the option off, and that distance must not be
    // made up now: only motion from here on counts.
    anim->ApplyRootMotion = true;
    run(world, 1.0);
    // The walk clip moves 1.5 units a second forward.
    EXPECT_NEAR(t.position().x, 1.5f, 1e-3);
    EXPECT_NEAR(t.position().z, 0.0f, 1e-4);
    EXPECT_NEAR(glm::length(anim->lastRootMotion()), 1.5f / 60, 1e-4);

    // At double speed the clip covers 3 units a second, so half a second adds 1.5 to the 1.5
    // already covered.
    anim->Speed = 2.0f;
    run(world, 0.5);
    EXPECT_NEAR(t.position().x, 3.0f, 1e-3) << "speed scales root motion";
}

struct UnknownName {
    const char* name;
    std::function<void(Animator&)> call;
    const char* warning;
};

class AnimatorUnknownName : public HeroAnimator, public ::testing::WithParamInterface<UnknownName> {};

TEST_P(AnimatorUnknownName, IsWarnedAboutOncePerName) {
    // Repeating the call with a step between shows that the warning is remembered across frames,
    // not just within one.
    for (int i = 0; i < 3; ++i) {
        GetParam().call(*anim);
        world.step(kFrame);
    }
    EXPECT_EQ(log->count(std::string("Animator on \"Hero\": ") + GetParam().warning), 1u);
    EXPECT_EQ(anim->currentState(0), "idle") << "and changes nothing";
}

// Some rows use names that do exist, but in the wrong place: walk is a bool set as a float, wave a
// trigger set as a bool, and carry a state of layer 1 asked for on layer 0. Each mismatch must be
// reported and leave idle running. Layer 3 is refused because the valid indexes are 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    Anim, AnimatorUnknownName,
    ::testing::Values(
        UnknownName{"Parameter", [](Animator& a) { a.setBool("wlak", true); }, "no parameter \"wlak\""},
        UnknownName{"ReadParameter", [](Animator& a) { (void)a.getFloat("height"); }, "no parameter \"height\""},
        UnknownName{"WrongType", [](Animator& a) { a.setFloat("walk", 1.0f); }, "parameter \"walk\" is a bool, not a float"},
        UnknownName{"TriggerAsBool", [](Animator& a) { a.setBool("wave", true); }, "parameter \"wave\" is a trigger, not a bool"},
        UnknownName{"State", [](Animator& a) { a.play("dance"); }, "no state \"dance\" on any layer"},
        UnknownName{"StateOnLayer", [](Animator& a) { a.play("carry", 0); }, "no state \"carry\" on layer 0"},
        UnknownName{"Layer", [](Animator& a) { a.setLayerWeight(3, 1.0f); }, "setting a layer weight: no layer 3 (it has 2)"},
        UnknownName{"LayerName", [](Animator& a) { (void)a.layerIndex("Legs"); }, "no layer named \"Legs\""}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(AnimatorWithoutItsFile, WarnsOnceAndHoldsStill) {
    World world;
    auto log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(log);
    auto& a = world.createObject("Statue").addComponent<Animator>();
    a.setController(engine::AnimatorControllerAsset{"missing/statue"});
    // A second object asks for the same absent controller, and the count of 1 below shows that the
    // warning is given once per controller name, not once per animator.
    auto& b = world.createObject("Statue2").addComponent<Animator>();
    b.setController(engine::AnimatorControllerAsset{"missing/statue"});
    a.setBool("walk", true);
    run(world, 0.1);
    EXPECT_EQ(log->count("no animator \"missing/statue\" under assets/animators; it will hold still"), 1u);
    EXPECT_EQ(a.currentState(), "");
    EXPECT_EQ(a.pose(), engine::Pose{});
}

// --- Broken state machine files ------------------------------------------------

struct BrokenController {
    // Also serves as the file name and the gtest case name, so it must be unique and alphanumeric.
    const char* name;
    const char* json;
    // A JSON pointer to the faulty place, compared in full, with indexes from 0; message need only
    // appear somewhere in the error.
    const char* pointer;
    const char* message;
};

class BrokenAnimatorFile : public ::testing::TestWithParam<BrokenController> {};

TEST_P(BrokenAnimatorFile, NamesThePlaceAndTheProblem) {
    const auto& c = GetParam();
    const fs::path dir = fs::temp_directory_path() / "velmorra-animators";
    fs::create_directories(dir);
    const fs::path file = dir / (std::string(c.name) + ".json");
    std::ofstream(file) << c.json;
    engine::World world;
    world.assets().addRootFront(kFixtures);
    std::vector<engine::LoadError> errors;
    EXPECT_FALSE(engine::AnimatorController::readFile(file, c.name, file.string(), world.assets(), errors));
    ASSERT_FALSE(errors.empty());
    // Only the first error is checked, so a row must have its intended fault reported first.
    EXPECT_EQ(errors.front().pointer, c.pointer) << errors.front().text();
    EXPECT_NE(errors.front().message.find(c.message), std::string::npos) << errors.front().text();
    fs::remove(file);
}

// Builds a file by joining adjacent string literals, so both arguments must be literals
// themselves; commas inside the quotes do not split macro arguments. It declares one bool, one
// trigger and one float, which lets a row test a condition against the wrong type without writing
// its own parameters.
#define ONE_LAYER(STATES, TRANSITIONS) \
    "{\"kind\": \"animator\", \"parameters\": [{\"name\": \"walk\", \"type\": \"bool\"}, {\"name\": \"go\", \"type\": \"trigger\"}, {\"name\": \"speed\", \"type\": \"float\"}], \"layers\": [{\"name\": \"Base\", \"states\": " STATES ", \"transitions\": " TRANSITIONS "}]}"
#define TWO_STATES "[{\"name\": \"idle\"}, {\"name\": \"walk\"}]"

// Rows are complete apart from their one mistake: UnknownTarget, UnknownSource and
// NegativeDuration carry an exitTime, because a transition with neither conditions nor exitTime is
// itself an error, as NoConditionNoExit shows. For a repeated name the pointer goes to the later
// one, so /layers/0/states/1/name is the second state. Where a key is absent, the pointer stops at
// the object that lacks it, as in /layers/0/transitions/0.
INSTANTIATE_TEST_SUITE_P(
    Anim, BrokenAnimatorFile,
    ::testing::Values(
        BrokenController{"UnknownParameter", ONE_LAYER(TWO_STATES, "[{\"from\": \"idle\", \"to\": \"walk\", \"when\": [{\"param\": \"run\", \"is\": true}]}]"),
                         "/layers/0/transitions/0/when/0/param", "no parameter \"run\""},
        BrokenController{"BoolTestedAsNumber", ONE_LAYER(TWO_STATES, "[{\"from\": \"idle\", \"to\": \"walk\", \"when\": [{\"param\": \"walk\", \"greater\": 1}]}]"),
                         "/layers/0/transitions/0/when/0", "parameter \"walk\" is a bool: test it with \"is\""},
        BrokenController{"TriggerWithAValue", ONE_LAYER(TWO_STATES, "[{\"from\": \"*\", \"to\": \"walk\", \"when\": [{\"param\": \"go\", \"is\": true}]}]"),
                         "/layers/0/transitions/0/when/0", "a trigger condition is just"},
        BrokenController{"FloatEquals", ONE_LAYER(TWO_STATES, "[{\"from\": \"idle\", \"to\": \"walk\", \"when\": [{\"param\": \"speed\", \"equals\": 1}]}]"),
                         "/layers/0/transitions/0/when/0", "test it with \"greater\" or \"less\""},
        BrokenController{"UnknownTarget", ONE_LAYER(TWO_STATES, "[{\"from\": \"idle\", \"to\": \"swim\", \"exitTime\": 1}]"),
                         "/layers/0/transitions/0/to", "no state \"swim\""},
        BrokenController{"UnknownSource", ONE_LAYER(TWO_STATES, "[{\"from\": \"fly\", \"to\": \"walk\", \"exitTime\": 1}]"),
                         "/layers/0/transitions/0/from", "(\"*\" means any state)"},
        BrokenController{"NoConditionNoExit", ONE_LAYER(TWO_STATES, "[{\"from\": \"idle\", \"to\": \"walk\"}]"),
                         "/layers/0/transitions/0", "needs conditions (\"when\") or an \"exitTime\""},
        BrokenController{"DuplicateState", ONE_LAYER("[{\"name\": \"idle\"}, {\"name\": \"idle\"}]", "[]"),
                         "/layers/0/states/1/name", "a second state named \"idle\""},
        BrokenController{"MissingClip", ONE_LAYER("[{\"name\": \"idle\", \"clip\": \"clip:hero/swim\"}]", "[]"),
                         "/layers/0/states/0/clip", "no clip asset \"hero/swim\""},
        BrokenController{"NegativeDuration", ONE_LAYER(TWO_STATES, "[{\"from\": \"idle\", \"to\": \"walk\", \"exitTime\": 1, \"duration\": -1}]"),
                         "/layers/0/transitions/0/duration", "0 seconds or more"},
        BrokenController{"UnknownDefault",
                         "{\"kind\": \"animator\", \"layers\": [{\"name\": \"Base\", \"default\": \"run\", \"states\": [{\"name\": \"idle\"}]}]}",
                         "/layers/0/default", "no state \"run\" in this layer"},
        BrokenController{"NoLayers", "{\"kind\": \"animator\", \"layers\": []}", "/layers", "at least one layer"},
        BrokenController{"TriggerDefault",
                         "{\"kind\": \"animator\", \"parameters\": [{\"name\": \"go\", \"type\": \"trigger\", \"default\": true}], \"layers\": [{\"name\": \"B\", \"states\": [{\"name\": \"s\"}]}]}",
                         "/parameters/0/default", "a trigger has no default"},
        BrokenController{"BadType",
                         "{\"kind\": \"animator\", \"parameters\": [{\"name\": \"go\", \"type\": \"flag\"}], \"layers\": [{\"name\": \"B\", \"states\": [{\"name\": \"s\"}]}]}",
                         "/parameters/0/type", "one of \"bool\", \"int\", \"float\", \"trigger\""},
        BrokenController{"UnknownKey",
                         "{\"kind\": \"animator\", \"layers\": [{\"name\": \"B\", \"loop\": true, \"states\": [{\"name\": \"s\"}]}]}",
                         "/layers/0/loop", "unknown key \"loop\""}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace

namespace {

// The shipped player animator, driven the way the player's animation
// component drives it from the stick.
TEST(ShippedPlayerAnimator, FollowsTheWalkRunAndIdleFlags) {
    World world;
    auto log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(log);
    auto& a = world.createObject("Model").addComponent<Animator>();
    a.setController(engine::AnimatorControllerAsset{"player"});
    struct Flags {
        bool walk, run;
        const char* state;
    };
    // The order matters, since the animator carries its state from row to row. Run wins when both
    // flags are set, and it is also entered from idle with walk off, which the hero controller
    // above does not do.
    for (const Flags& f : {Flags{true, false, "walk"}, Flags{false, true, "run"}, Flags{true, true, "run"},
                           Flags{true, false, "walk"}, Flags{false, false, "idle"}, Flags{false, true, "run"},
                           Flags{false, false, "idle"}}) {
        a.setBool("walk", f.walk);
        a.setBool("run", f.run);
        // The idle flag is set just when neither of the others is, and all three are set before
        // the frames run, so no update sees a half-changed set.
        a.setBool("idle", !f.walk && !f.run);
        // Half a second leaves time for a fade to finish; until then currentState would still give
        // the old state.
        run(world, 0.5);
        EXPECT_EQ(a.currentState(), f.state) << "walk " << f.walk << ", run " << f.run;
    }
    a.play("fasttray");
    run(world, 2.5);  // a two-second gesture, then back to standing
    EXPECT_EQ(a.currentState(), "idle");
    // Warnings about names begin with "Animator on" and the object's name, so this one search
    // rules out a parameter or state that the controller lacks.
    EXPECT_FALSE(log->containsText("Animator on")) << "every name the game uses is known";
}

}  // namespace
