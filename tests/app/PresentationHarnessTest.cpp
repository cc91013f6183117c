// The harness checks on sounds, the drawing camera and animator states pass
// on what the game did and fail saying what they found.

#include <gtest/gtest.h>

#include "app/Harness.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetRegistry.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/scene3d/Camera.h"

namespace {

// The macro is wrapped in std::string so that the subfolder can be added with +. SetUp puts this
// root in front of the others before it loads the scene.
const std::string kFixtures = std::string(VELMORRA_TEST_FIXTURES) + "/present";

// The failure count and the text the harness printed for those failures, returned together so a
// test can show the text when the count is wrong.
struct Outcome {
    int failures = 0;
    std::string printed;
};

Outcome runScript(engine::World& world, const std::string& text) {
    auto log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(log);
    std::string error;
    auto script = app::Script::parse(text, "present.vms", error);
    EXPECT_TRUE(script) << error;
    // A script that does not parse counts as one failure and carries the parse error as its text,
    // so a test that expects no failures shows the reason.
    if (!script) return {1, error};
    app::Harness harness(world, *log, std::move(*script));
    // The harness prints what failed on the error stream, as a CI log shows it.
    ::testing::internal::CaptureStderr();
    // 600 frames of 1/60 s allow 10 s of script time. The world is not stepped after the script
    // ends.
    for (int frame = 0; frame < 600 && !harness.finished(); ++frame) {
        harness.advance();
        if (!harness.finished()) world.step(1.0 / 60.0);
    }
    // The members of a braced list are evaluated from left to right, so the count is taken first
    // and the capture is closed last, before the next test can open one.
    return {harness.failures(), ::testing::internal::GetCapturedStderr()};
}

class PresentationHarness : public ::testing::Test {
protected:
    // Sets up the state that both the passing and the failing checks are measured against: one
    // click, one looping siren, a walking model and a second camera that is switched off.
    void SetUp() override {
        world.assets().addRootFront(kFixtures);
        ASSERT_TRUE(world.loadSceneNow("PresentFollow"));
        auto& cut = world.createObject("CutSceneCam");
        cut.addComponent<engine::Camera>().Depth = 1;
        // The second camera has Depth 1 but its object is inactive, so the world is still drawn by
        // MainCamera, as the camera checks expect.
        cut.setActive(false);
        auto& speaker = world.createObject("GameManager").addComponent<engine::AudioSource>();
        speaker.playOneShot({"ui/click"}, 0.1f);
        // Looping keeps the siren playing for as long as a script runs, while the click is a
        // one-shot and ends; the "playing" and "ended" checks need one of each.
        world.createObject("Siren").addComponent<engine::AudioSource>().Loop = true;
        world.findByPath("Siren")->getComponent<engine::AudioSource>()->setClip({"sfx/siren_loop"});
        world.findByPath("Siren")->getComponent<engine::AudioSource>()->play();
        world.findByPath("Player/Model")->getComponent<engine::Animator>()->setBool("walk", true);
        // One step lets the animator act on the walk flag set above, so the scripts find it in the
        // state "walk" from their first line.
        world.step(1.0 / 60.0);
    }
    engine::World world;
};

TEST_F(PresentationHarness, ChecksPassOnWhatTheGameDid) {
    // "played" also holds for a sound that has ended: the click is over by the time the 0.2 s wait
    // has passed, and the last line still passes. With no word after the clip, the check asks
    // whether it has played.
    const auto out = runScript(world,
                               "expect-sound ui/click\n"
                               "expect-sound sfx/siren_loop playing\n"
                               "expect-sound sfx/fail none\n"
                               "expect-camera MainCamera\n"
                               "expect-animator Player/Model walk\n"
                               "wait 0.2\n"
                               "expect-sound ui/click played\n");
    EXPECT_EQ(out.failures, 0) << out.printed;
}

struct FailingCheck {
    const char* name;
    const char* line;
    const char* message;
};

class PresentationHarnessFailure : public PresentationHarness, public ::testing::WithParamInterface<FailingCheck> {};

// Two-line scripts count as one failure as well, since the wait in front of the check cannot fail
// here. Each row gets its own world from SetUp, so sounds started for one row are not heard in
// another.
TEST_P(PresentationHarnessFailure, SaysWhatItExpectedAndFound) {
    const auto out = runScript(world, std::string(GetParam().line) + "\n");
    EXPECT_EQ(out.failures, 1);
    EXPECT_NE(out.printed.find(GetParam().message), std::string::npos) << out.printed;
}

// SoundNeverPlayed lists the siren before the click although the click was started first, so the
// expected text does not follow the order of playing. NoSuchAnimator names the parent of the
// animated model: the check looks at the object itself and does not search its children.
INSTANTIATE_TEST_SUITE_P(
    Present, PresentationHarnessFailure,
    ::testing::Values(
        FailingCheck{"SoundNeverPlayed", "expect-sound sfx/pickup",
                     "expected sound \"sfx/pickup\" to have played, found sfx/siren_loop, ui/click"},
        FailingCheck{"SoundEnded", "wait 0.1\nexpect-sound ui/click playing",
                     "expected sound \"ui/click\" to be playing, found it played 1 time(s) and ended"},
        FailingCheck{"SoundPlayed", "expect-sound sfx/siren_loop none",
                     "expected sound \"sfx/siren_loop\" never to have played, found it played 1 time(s)"},
        FailingCheck{"OtherCamera", "expect-camera CutSceneCam",
                     "expected the world to be drawn by the camera on \"CutSceneCam\", found the one on \"MainCamera\""},
        FailingCheck{"NoSuchAnimator", "expect-animator Player run",
                     "expected an animator on \"Player\" in state \"run\", found no animator on it"},
        FailingCheck{"OtherState", "expect-animator Player/Model idle",
                     "expected the animator on \"Player/Model\" in state \"idle\", found \"walk\""}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(PresentationHarnessScript, BadLinesAreRefusedWhenTheScriptIsRead) {
    // The loop keeps the temporary vector alive until it ends. "loudly" is refused because the
    // word after the clip must be one of the three listed, while "expect-animator Player" lacks
    // its state.
    for (const auto& [text, message] : std::vector<std::pair<const char*, const char*>>{
             {"expect-sound\n", "usage: expect-sound CLIP [played|playing|none]"},
             {"expect-sound ui/click loudly\n", "usage: expect-sound CLIP [played|playing|none]"},
             {"expect-camera\n", "usage: expect-camera PATH|none"},
             {"expect-animator Player\n", "usage: expect-animator PATH STATE"}}) {
        std::string error;
        EXPECT_FALSE(app::Script::parse(text, "bad.vms", error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

}  // namespace
