// The ad loading panel: its timings on game time, overlapping panels, a
// panel whose object goes away, and the caller's completion.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/ads/AdLoad.h"
#include "game/ads/timers/TimersManager.h"

using game::AdLoad;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Asks for a panel from its own start hook, so the panel's completion belongs to it.
class PanelCaller : public engine::Component {
public:
    // Shared, so a test can keep the count and read it after this component has been destroyed.
    std::shared_ptr<int> completions = std::make_shared<int>(0);
    void onStart() override {
        // Captures a copy of the pointer rather than `this`, so running the completion never
        // touches the component.
        AdLoad::Instance()->ShowPanel([count = completions] { ++*count; });
    }
};

}  // namespace

// The unnamed namespace is closed before this line and reopened after it, so the macro expands at
// global scope.
VELMORRA_REGISTER(PanelCaller) {}

namespace {

// Loads the loading panel from the test fixtures into a fresh world and steps it on game time.
class AdLoadTest : public ::testing::Test {
protected:
    AdLoadTest() : scope(log) {
        world.assets().addRootFront(std::string(VELMORRA_TEST_FIXTURES) + "/ads");
        engine::Object* root = world.instantiate("ads/loading_panel");
        // A fatal assertion can't be used in a constructor, so a failed load is recorded here and
        // leaves `panel` null.
        EXPECT_NE(root, nullptr);
        panel = root ? root->getComponent<AdLoad>() : nullptr;
        step();
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.step(kFrame);
    }
    // Rounds to the nearest frame, so a product just under a whole number doesn't lose one: 3.05 s
    // is 183 frames.
    void stepSeconds(double seconds) { step(static_cast<int>(seconds * 60.0 + 0.5)); }
    bool overlayActive() const { return panel->loadingCanvas->object().activeSelf(); }
    float fill() const { return panel->loadingFiller->fillAmount(); }

    // Order matters: `scope` is built from `log`, and both come before `world`, so they outlive it
    // and capture what it logs while being torn down.
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope;
    engine::World world;
    AdLoad* panel = nullptr;
};

TEST_F(AdLoadTest, IsTheLivePanelKeptAcrossLoadsWithItsOverlayClosed) {
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(AdLoad::Instance(), panel);
    EXPECT_TRUE(world.isKeptAcrossLoads(panel->object()));
    EXPECT_FALSE(overlayActive());
    // The tests below count on this total, with the filler running from second 1 to second 2.
    EXPECT_FLOAT_EQ(panel->timeBeforeLoad + panel->LoadingTime + panel->timeafterLoad, 3.0f);
}

TEST_F(AdLoadTest, OpensAtOnceFillsFromOneToTwoSecondsAndClosesAtThree) {
    ASSERT_NE(panel, nullptr);
    int completions = 0;
    bool openWhenCompleted = false;
    // The lambda writes to locals by reference, which holds because the panel finishes inside this
    // test.
    panel->ShowPanel([&] {
        ++completions;
        openWhenCompleted = overlayActive();
    });
    EXPECT_TRUE(overlayActive()) << "the overlay opens with the call";

    struct Sample {
        double at;  // seconds of game time after the call
        bool open;
        float fill;
        int completions;
    };
    // Sampled between frame boundaries; the filler runs on its own timer, so allow a frame of slack.
    const std::vector<Sample> samples = {
        {0.50, true, 0.0f, 0}, {0.95, true, 0.0f, 0}, {1.25, true, 0.25f, 0}, {1.50, true, 0.5f, 0},
        {1.75, true, 0.75f, 0}, {2.50, true, 1.0f, 0}, {2.95, true, 1.0f, 0}, {3.05, false, 0.0f, 1},
        {5.00, false, 0.0f, 1},
    };
    double elapsed = 0;
    for (const Sample& s : samples) {
        // The small tolerance keeps rounding in the summed frame times from adding an extra step.
        while (elapsed + 1e-9 < s.at) {
            step();
            elapsed += kFrame;
        }
        SCOPED_TRACE(::testing::Message() << "at " << s.at << " s");
        EXPECT_EQ(overlayActive(), s.open);
        // The filler gains 1/60 per frame, so this allows a frame and a half.
        EXPECT_NEAR(fill(), s.fill, 1.5 / 60.0);
        EXPECT_EQ(completions, s.completions);
    }
    EXPECT_TRUE(openWhenCompleted) << "the completion runs just before the overlay closes";
    EXPECT_EQ(game::TimersManager::TimersCount(), 0);
}

TEST_F(AdLoadTest, WaitsWhileTimeIsStopped) {
    int completions = 0;
    panel->ShowPanel([&] { ++completions; });
    stepSeconds(1.5);
    const float filled = fill();
    world.time().setTimeScale(0.0f);
    stepSeconds(10.0);
    EXPECT_TRUE(overlayActive());
    // Compared exactly: in 600 frames of stopped time the filler may not move at all.
    EXPECT_EQ(fill(), filled);
    EXPECT_EQ(completions, 0);
    world.time().setTimeScale(1.0f);
    // 1.5 + 1.6 = 3.1 s of running time, just past the close; the ten stopped seconds don't count.
    stepSeconds(1.6);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(overlayActive());
}

// The panels share one overlay and one filler but keep separate timers, so the second completion
// still arrives after the first has closed the overlay.
TEST_F(AdLoadTest, TwoPanelsRunTheirOwnTimersAndTheFirstToFinishCloses) {
    std::vector<std::string> done;
    panel->ShowPanel([&] { done.push_back("first"); });
    stepSeconds(0.5);
    panel->ShowPanel([&] { done.push_back("second"); });
    EXPECT_EQ(game::TimersManager::TimersCount(), 2) << "one timer per panel";
    stepSeconds(0.75);
    // 1.25 s after the first call its filler is running, while the second panel, at 0.75 s, is
    // still waiting to start its own.
    EXPECT_EQ(game::TimersManager::TimersCount(), 3) << "and the first panel's filler";
    stepSeconds(1.8);  // 3.05 s after the first call
    EXPECT_EQ(done, std::vector<std::string>{"first"});
    EXPECT_FALSE(overlayActive());
    EXPECT_EQ(fill(), 0.0f) << "the first to finish resets the filler";
    stepSeconds(0.5);  // 3.05 s after the second call
    EXPECT_EQ(done, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(overlayActive());
    EXPECT_EQ(game::TimersManager::TimersCount(), 0);
}

TEST_F(AdLoadTest, APanelWhoseObjectIsDestroyedNeverCompletes) {
    int completions = 0;
    panel->ShowPanel([&] { ++completions; });
    stepSeconds(1.5);
    // The panel's own timer and its filler, halfway through.
    ASSERT_EQ(game::TimersManager::TimersCount(), 2);
    world.destroy(panel->object());
    step(2);
    EXPECT_EQ(game::TimersManager::TimersCount(), 0) << "both timers end with their owner";
    // Carries on well past the moment the panel would have completed.
    stepSeconds(3.0);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(AdLoad::Instance(), nullptr);
}

// The completion runs before the overlay closes, so an exception escaping from it must not cut the
// closing short; its text goes to the log.
TEST_F(AdLoadTest, AFailingCompletionStillClosesTheOverlay) {
    panel->ShowPanel([] { throw std::runtime_error("the menu was not there"); });
    stepSeconds(3.1);
    EXPECT_TRUE(log->containsText("the menu was not there"));
    EXPECT_FALSE(overlayActive());
    EXPECT_EQ(fill(), 0.0f);
}

TEST_F(AdLoadTest, ACompletionWhoseCallerIsGoneIsDropped) {
    struct Case {
        bool destroyCaller;
        int expected;
    };
    // Both cases use the same world and panel, so the first must be fully finished before the
    // second begins.
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.destroyCaller ? "caller destroyed" : "caller kept");
        engine::Object& menu = world.createObject("Menu");
        // Copied out now, since the component may be gone when the count is read.
        const std::shared_ptr<int> completions = menu.addComponent<PanelCaller>().completions;
        step();  // the caller starts and asks for the panel
        ASSERT_TRUE(overlayActive());
        // The panel is already open here, so its completion is pending when the caller goes.
        if (c.destroyCaller) world.destroy(menu);
        stepSeconds(3.1);
        EXPECT_FALSE(overlayActive()) << "the panel closes either way";
        EXPECT_EQ(*completions, c.expected);
        if (!c.destroyCaller) {
            world.destroy(menu);
        }
        // By now the caller has been destroyed in either case; a frame passes before the next
        // "Menu" is made.
        step();
    }
}

TEST_F(AdLoadTest, ZeroLoadingTimeFillsAtOnce) {
    panel->LoadingTime = 0.0f;
    bool sawFull = false;
    // Read inside the completion, because closing the panel sets the filler back to 0.
    panel->ShowPanel([&] { sawFull = fill() == 1.0f; });
    // With no loading time the panel lasts 1 + 0 + 1 = 2 s.
    stepSeconds(2.1);
    EXPECT_TRUE(sawFull);
    EXPECT_FALSE(overlayActive());
}

}  // namespace
