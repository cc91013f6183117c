// The harness's finger commands (tap, press, release, hold, drag): what they
// do through pointer routing, and how they fail when a finger could not reach
// the element.

#include <gtest/gtest.h>

#include "app/Harness.h"
#include "engine/core/Log.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/PointerBindings.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/UiTestWorld.h"  // tests/engine/ui

using engine::Object;
using engine::World;

namespace {

// What run() hands back. After a script that does not parse it keeps its defaults, so zero
// failures mean success only together with finished.
struct ScriptRun {
    int failures = 0;
    bool finished = false;
    std::string messages;  // what the harness printed
};

// Runs a script the way `velmorra --headless --script` does: commands, then a frame, until it ends.
ScriptRun run(World& world, const std::string& text) {
    ScriptRun result;
    auto log = std::make_shared<engine::CaptureLogSink>();
    // Routes log lines into the sink the harness reads, and puts the former sink back when run()
    // returns.
    engine::ScopedLogSink scope(log);
    std::string error;
    auto script = app::Script::parse(text, "finger.vms", error);
    EXPECT_TRUE(script) << error;
    // Returns before the capture starts, so no capture is left open for the next test.
    if (!script) return result;
    app::Harness harness(world, *log, std::move(*script));
    ::testing::internal::CaptureStderr();
    // Leaves the loop before stepping once the script has ended, so the world stays as the last
    // command left it. A script still waiting after 3000 frames comes back with finished false.
    for (int frame = 0; frame < 3000; ++frame) {
        harness.advance();
        if (harness.finished()) break;
        world.step(uitest::kFrame);
    }
    result.messages = ::testing::internal::GetCapturedStderr();
    result.failures = harness.failures();
    result.finished = harness.finished();
    return result;
}

// gtest builds a new fixture, and so a new World, for each test; the counts that the buttons write
// into the settings do not carry over.
struct UiHarnessScene : ::testing::Test {
    World world;
    void SetUp() override {
        // Has to come before the load, which looks the scene up among the asset roots. If the
        // ASSERT below fails, gtest skips the test body, so no test goes on without its scene.
        world.assets().addRootFront(VELMORRA_TEST_FIXTURES);
        ASSERT_TRUE(world.loadSceneNow("UiHarness"));
    }
    int setting(const char* key) { return world.settings().getInt(key); }
};

// The second tap aims at the label inside the button and still counts, so Taps ends at 2: a press
// on a child reaches the button above it. The hold gives one press and one release.
TEST_F(UiHarnessScene, TapAndHoldChangeSettingsThroughTheButtons) {
    const auto r = run(world,
                       "tap Canvas/Tap\n"
                       "tap Canvas/Tap/Label\n"
                       "hold Canvas/Hold 0.5\n");
    EXPECT_EQ(r.failures, 0) << r.messages;
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(setting("Taps"), 2);
    EXPECT_EQ(setting("HoldDown"), 1);
    EXPECT_EQ(setting("HoldUp"), 1);
}

// Notes when the hold button went down and came up.
class HoldClock : public engine::Component {
public:
    // -1 stands for "has not happened", since the clock itself starts at zero.
    double down = -1, up = -1;
    // Uses unscaled time because the test pauses the game; on the game clock both moments would
    // read the same and the hold would seem to last 0 s.
    void onPointerDown(const engine::PointerEvent&) override { down = world().time().unscaledTime(); }
    void onPointerUp(const engine::PointerEvent&) override { up = world().time().unscaledTime(); }
};

TEST_F(UiHarnessScene, HoldKeepsTheFingerDownForItsSecondsEvenWhilePaused) {
    auto& clock = world.findByPath("Canvas/Hold")->addComponent<HoldClock>();
    world.time().setTimeScale(0.0f);
    const auto r = run(world, "hold Canvas/Hold 0.75\n");
    EXPECT_EQ(r.failures, 0) << r.messages;
    // Without a press both fields would still be -1 and their difference 0, which would look like
    // a hold that was too short; stopping here shows the real cause.
    ASSERT_GE(clock.down, 0.0);
    // 0.75 s is 45 frames at 60 per second. The tolerance is half a frame, about 0.008 s, so a
    // release one whole frame early or late fails.
    EXPECT_NEAR(clock.up - clock.down, 0.75, 0.5 / 60) << "within a frame of the asked time";
}

// There is no wait between the lines, so press and release must have taken full effect by the time
// the next line runs. HoldUp is still 0 after the press, which sets press apart from tap.
TEST_F(UiHarnessScene, PressAndReleaseLeaveTheFingerDownBetweenThem) {
    const auto r = run(world,
                       "press Canvas/Hold\n"
                       "expect-setting HoldDown == 1\n"
                       "expect-setting HoldUp == 0\n"
                       "release Canvas/Hold\n"
                       "expect-setting HoldUp == 1\n");
    EXPECT_EQ(r.failures, 0) << r.messages;
    EXPECT_FALSE(world.findByPath("Canvas/Hold")->getComponent<engine::PointerBindings>()->isHeld());
}

TEST_F(UiHarnessScene, DragMovesOneFingerFromTheCentre) {
    // The vertical 40 does not affect the slider; the result comes from the -100 alone: 0.5 - 100
    // / 400 = 0.25.
    const auto r = run(world, "drag Canvas/Volume -100 40\n");
    EXPECT_EQ(r.failures, 0) << r.messages;
    // 600 canvas units are 400 pixels here: 100 pixels left of the middle is a quarter less.
    EXPECT_NEAR(world.settings().getFloat("Volume"), 0.25f, 1e-4f);
}

// line comes last and has a default, so rows that fail on their first line can leave it out; only
// PressedTwice gives 2.
struct RefusedCase {
    const char* name;
    const char* script;
    const char* message;  // the part of the failure that says what was found
    int line = 1;         // the script line that fails
};

class HarnessRefusals : public UiHarnessScene, public ::testing::WithParamInterface<RefusedCase> {};

// Each script must fail exactly once, with the reason found and the right line number, and must
// not have pressed the locked button.
TEST_P(HarnessRefusals, FailWithWhatWasFound) {
    const RefusedCase& c = GetParam();
    const auto r = run(world, c.script);
    EXPECT_EQ(r.failures, 1) << r.messages;
    EXPECT_NE(r.messages.find(c.message), std::string::npos) << r.messages;
    EXPECT_NE(r.messages.find("finger.vms:" + std::to_string(c.line) + ": "), std::string::npos)
        << "the failure names the script line";
    EXPECT_EQ(setting("Locked"), 0) << "nothing behind a refused element was pressed";
}

INSTANTIATE_TEST_SUITE_P(
    Ui, HarnessRefusals,
    ::testing::Values(
        RefusedCase{"NoSuchObject", "tap Canvas/Nowhere\n",
                    "expected \"Canvas/Nowhere\" to take a tap, found no object at that path"},
        RefusedCase{"Inactive", "tap Canvas/Hidden\n", "expected \"Canvas/Hidden\" to take a tap, found it inactive"},
        RefusedCase{"OffScreen", "press Canvas/Far\n", "found it off screen: its centre (2640, 360) lies outside the 1280 x 720 screen"},
        RefusedCase{"Covered", "tap Canvas/Covered\n", "found it covered by \"Canvas/Sheet\" at (240, 160)"},
        RefusedCase{"ButtonNotInteractable", "hold Canvas/Locked 0.1\n",
                    "found it not interactable: its Button on \"Canvas/Locked\" is not interactable"},
        RefusedCase{"GroupNotInteractable", "drag Canvas/Group/Inside 10 0\n",
                    "found it not interactable: the canvas group on \"Canvas/Group\" is not interactable"},
        RefusedCase{"ReleaseWithoutPress", "release Canvas/Hold\n",
                    "expected a finger pressing \"Canvas/Hold\" (from press), found none"},
        RefusedCase{"PressedTwice", "press Canvas/Hold\npress Canvas/Hold\n", "found a finger already pressing it", 2}),
    uitest::CaseName());

// Parsing alone refuses these, including a negative hold time and a drag without its second
// distance, so no finger is ever put down for them.
TEST(HarnessFingerScripts, BadArgumentsAreRefusedWhenTheScriptIsRead) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"tap\n", "usage: tap PATH"},
        {"hold Canvas/Hold\n", "usage: hold PATH SECONDS"},
        {"hold Canvas/Hold -1\n", "usage: hold PATH SECONDS"},
        {"drag Canvas/Volume 10\n", "usage: drag PATH X Y"},
        {"drag Canvas/Volume ten 0\n", "usage: drag PATH X Y"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(app::Script::parse(text, "bad.vms", error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << text << " gave: " << error;
        EXPECT_NE(error.find("bad.vms:1: "), std::string::npos) << error;
    }
}

}  // namespace
