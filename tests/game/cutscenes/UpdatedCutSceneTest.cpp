// The opening cutscene on a fixture level of the gameplay scene: a chain of
// two cutscenes (a glide with a caption, then a held shot with an accented
// caption) that hands over to the instruction box, skipped or watched; and a
// cutscene in the middle of a level.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/LocalServices.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/cutscenes/UpdatedCutScene.h"

namespace svc = engine::services;

namespace {

constexpr double kFrame = 1.0 / 60.0;
// One typed letter waits 0.04 s, which at 60 frames a second lasts 3 frames (2 frames are only 0.033 s).
constexpr int kFramesPerLetter = 3;

struct CutsceneRun {
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope{log};
    engine::World world;
    svc::LocalServices services;

    CutsceneRun() {
        world.assets().addRootFront(std::string(VELMORRA_TEST_FIXTURES) + "/cutscenes");
        services = svc::installLocalServices(world, std::make_shared<svc::ServicesConfig>(), {});
        world.settings().setInt("CurrentMode", 0);
        world.settings().setInt("Level", 0);
        EXPECT_TRUE(world.loadSceneNow("MainScene"));
    }
    ~CutsceneRun() { game::GameManager::Instance.reset(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
    bool active(const char* path) {
        engine::Object* o = world.findByPath(path);
        EXPECT_TRUE(o) << path;
        return o && o->activeInHierarchy();
    }
    bool exists(const char* path) { return world.findByPath(path) != nullptr; }
    std::string caption() { return world.findByPath("GameCanvas/CutscenePanel/Caption")->getComponent<engine::Text>()->text(); }
    engine::Button& skipButton() { return *world.findByPath("GameCanvas/SkipButton")->getComponent<engine::Button>(); }
    // Steps until the caption shows its first letter; false if it never does.
    bool untilCaptionStarts(int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (!caption().empty()) return true;
            world.step(kFrame);
        }
        return false;
    }
    // Closes the instruction box the way the player does.
    void pressOk() { world.findByPath("PopupCanvas/InfoBox/OK")->getComponent<engine::Button>()->click(); }
    bool noErrors() {
        for (const auto& line : log->records())
            if (line.level >= engine::LogLevel::Error) return ADD_FAILURE() << line.message, false;
        return true;
    }
};

class CutsceneLevel : public ::testing::Test, public CutsceneRun {};

TEST_F(CutsceneLevel, TheOpeningTakesOverTheScreenAndOffersTheSkip) {
    frames(2);
    EXPECT_TRUE(active("Levels/Police Level 0/Cutscene Camera"));
    EXPECT_FALSE(active("MainCamera"));
    EXPECT_FALSE(active("PopupCanvas/InfoBox")) << "the instruction box waits for the end of the chain";
    EXPECT_TRUE(active("GameCanvas/SkipButton"));
    EXPECT_TRUE(active("GameCanvas/CutscenePanel"));
    EXPECT_EQ(services.device->sleepTimeout(), svc::SleepTimeout::NeverSleep);
}

TEST_F(CutsceneLevel, TheCaptionIsTypedALetterAtATime) {
    ASSERT_TRUE(untilCaptionStarts());
    EXPECT_EQ(caption(), "Y");
    frames(10 * kFramesPerLetter);
    EXPECT_EQ(caption(), "Your first ");
    // 30 letters: the last comes 29 letters after the first.
    frames(19 * kFramesPerLetter);
    EXPECT_EQ(caption(), "Your first shift starts today.");
}

TEST_F(CutsceneLevel, TheCameraGlidesExponentiallyTowardsItsPoint) {
    frames(2);
    const glm::vec3 end{-74, 5, -74};
    engine::Object* camera = world.findByPath("Levels/Police Level 0/Cutscene Camera");
    const float before = glm::length(camera->transform().position() - end);
    seconds(2.0);  // SceneTime 2: about 63 % of the way in 2 s, since each frame covers dt / 2 of what is left
    const float after = glm::length(camera->transform().position() - end);
    // (1 - 1/120)^120 of the distance remains: 0.3663.
    EXPECT_NEAR(after / before, 0.3663f, 0.002f);
}

TEST_F(CutsceneLevel, TheChainPlaysThroughToTheInstructionBoxOnce) {
    ASSERT_TRUE(untilCaptionStarts());
    // First caption (30 letters), its 2 s, the 1 s fade: the second cutscene takes over.
    frames(29 * kFramesPerLetter);
    seconds(2.0 + 1.0 + 0.1);
    EXPECT_FALSE(exists("Levels/Police Level 0/Opening 1")) << "the first cutscene destroys itself";
    EXPECT_TRUE(active("Levels/Police Level 0/Opening 2"));

    // The second caption's letters come whole, accents included.
    ASSERT_TRUE(untilCaptionStarts());
    frames(3 * kFramesPerLetter);
    EXPECT_EQ(caption(), "Café");
    frames(25 * kFramesPerLetter);
    EXPECT_EQ(caption(), "Café crème, then the station.");
    EXPECT_FALSE(active("PopupCanvas/InfoBox"));

    seconds(1.0 + 1.0 + 0.1);
    EXPECT_TRUE(active("PopupCanvas/InfoBox"));
    EXPECT_TRUE(active("MainCamera"));
    EXPECT_FALSE(active("Levels/Police Level 0/Cutscene Camera"));
    EXPECT_FALSE(active("GameCanvas/SkipButton"));
    EXPECT_FALSE(active("GameCanvas/CutscenePanel"));
    EXPECT_TRUE(active("Levels/Police Level 0/Marker 1")) << "the end list lights the first marker";
    EXPECT_FALSE(exists("Levels/Police Level 0/Opening 2"));
    EXPECT_EQ(services.device->sleepTimeout(), svc::SleepTimeout::SystemSetting);
    EXPECT_FALSE(world.findByPath("DrivingCanvas")->getComponent<engine::Canvas>()->enabled())
        << "an ending on foot leaves the car's buttons off";

    pressOk();
    seconds(5.0);
    EXPECT_FALSE(active("PopupCanvas/InfoBox")) << "nothing hands over a second time";
    EXPECT_TRUE(noErrors());
}

TEST_F(CutsceneLevel, SkippingCutsTheWholeChainShort) {
    // Pressed in the middle of the first caption, twice in the same frame.
    ASSERT_TRUE(untilCaptionStarts());
    frames(5 * kFramesPerLetter);
    EXPECT_TRUE(skipButton().click());
    skipButton().click();
    EXPECT_FALSE(active("GameCanvas/SkipButton"));
    frames(2);
    EXPECT_TRUE(active("PopupCanvas/InfoBox"));
    EXPECT_TRUE(active("MainCamera"));
    EXPECT_FALSE(active("Levels/Police Level 0/Cutscene Camera"));
    EXPECT_FALSE(exists("Levels/Police Level 0/Opening 1"));
    // The next cutscene's lists are applied, but it never starts.
    EXPECT_TRUE(active("Levels/Police Level 0/Marker 1"));
    EXPECT_FALSE(active("Levels/Police Level 0/Opening 2"));
    EXPECT_FALSE(active("GameCanvas/CutscenePanel")) << "no half-typed caption is left on the screen";
    frames(10);
    EXPECT_EQ(caption(), "") << "the typing stopped with its cutscene";

    pressOk();
    seconds(8.0);
    EXPECT_FALSE(active("PopupCanvas/InfoBox")) << "the skipped chain never hands over again";
    EXPECT_TRUE(noErrors());
}

TEST_F(CutsceneLevel, SkippingDuringTheLastFadeHandsOverOnce) {
    // Into the second cutscene, past its caption and hold, into its closing fade.
    ASSERT_TRUE(untilCaptionStarts());
    frames(29 * kFramesPerLetter);
    seconds(3.1);
    ASSERT_TRUE(untilCaptionStarts());
    frames(28 * kFramesPerLetter);
    seconds(1.0 + 0.5);
    ASSERT_TRUE(active("GameCanvas/SkipButton"));
    skipButton().click();
    frames(2);
    EXPECT_TRUE(active("PopupCanvas/InfoBox"));
    pressOk();
    seconds(3.0);
    EXPECT_FALSE(active("PopupCanvas/InfoBox"));
    EXPECT_FALSE(exists("Levels/Police Level 0/Opening 2"));
    EXPECT_TRUE(noErrors());
}

// A skip pressed in the last frame of a fade, as the fade's own ending falls due
// in the same frame as the skip's: only one of them may hand over.
TEST(CutsceneSkip, ASkipAsTheFadeEndsWinsOverTheHandOver) {
    int handOverFrame = 0;
    {
        CutsceneRun watched;
        for (; handOverFrame < 1200 && !watched.active("Levels/Police Level 0/Opening 2"); ++handOverFrame)
            watched.frames(1);
        ASSERT_LT(handOverFrame, 1200);
    }
    CutsceneRun skipped;
    skipped.frames(handOverFrame - 1);
    ASSERT_FALSE(skipped.active("Levels/Police Level 0/Opening 2"));
    skipped.skipButton().click();
    skipped.frames(2);
    EXPECT_FALSE(skipped.active("Levels/Police Level 0/Opening 2")) << "the next cutscene must not start beside the skip";
    skipped.pressOk();
    skipped.seconds(8.0);
    EXPECT_FALSE(skipped.active("PopupCanvas/InfoBox"));
    EXPECT_TRUE(skipped.noErrors());
}

TEST_F(CutsceneLevel, AMiddleSceneLeavesThePlayersCameraAndHandsItBack) {
    // Skip the opening, close the box, then play the middle-of-level cutscene.
    ASSERT_TRUE(untilCaptionStarts());
    skipButton().click();
    frames(2);
    pressOk();
    frames(1);
    world.findByPath("Levels/Police Level 0/Middle Scene")->setActive(true);
    frames(2);
    EXPECT_TRUE(active("MainCamera")) << "a middle scene does not switch the player's camera off";
    EXPECT_TRUE(active("Levels/Police Level 0/Cutscene Camera"));
    EXPECT_FALSE(active("GameCanvas/SkipButton")) << "this one offers no skip";
    EXPECT_FALSE(active("GameCanvas/CutscenePanel")) << "no caption: the panel stays hidden";
    EXPECT_EQ(services.device->sleepTimeout(), svc::SleepTimeout::NeverSleep);
    // No caption: it holds SceneTime (1 s), fades for 1 s and ends.
    seconds(1.5);
    EXPECT_TRUE(exists("Levels/Police Level 0/Middle Scene"));
    seconds(1.0);
    EXPECT_FALSE(exists("Levels/Police Level 0/Middle Scene"));
    EXPECT_TRUE(active("MainCamera"));
    EXPECT_EQ(services.device->sleepTimeout(), svc::SleepTimeout::NeverSleep)
        << "only the opening's hand-over and the skip let the screen sleep again";
    EXPECT_TRUE(noErrors());
}

}  // namespace
