// A window session's input, recorded where the window's SDL events enter the
// engine's input, replays through the harness to the same input state on
// every frame, at the same uneven frame times a wall clock gives.

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/Harness.h"
#include "app/ScriptFrameTime.h"
#include "app/SessionRecorder.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/SdlInputSource.h"
#include "engine/render/ServicesOverlay.h"
#include "engine/services/AdScreen.h"
#include "engine/settings/SettingsStore.h"
#include "support/SdlEvents.h"

namespace fs = std::filesystem;
using namespace sdltest;

namespace {

// Everything a component could read from the input, and the clock.
std::string inputState(engine::World& world) {
    // Turns one frame's input into a line of text, so that two runs can be compared with a plain
    // string comparison and a mismatch prints the whole state. Whatever is left out here can
    // differ between recording and replay without the test noticing.
    const engine::Input& in = world.input();
    std::ostringstream s;
    // Seventeen significant digits tell any two doubles apart. At the stream's default of six, a
    // small drift in the clock or in a position would print the same text and pass.
    s.precision(17);
    s << "frame " << world.time().frameCount() << " t " << world.time().unscaledTime() << " pointer "
      << in.pointerPosition().x << "," << in.pointerPosition().y;
    for (const auto& t : in.touches())
        s << " touch " << t.id << " " << int(t.phase) << " " << t.position.x << "," << t.position.y << " d "
          << t.deltaPosition.x << "," << t.deltaPosition.y;
    // Held, pressed this frame and released this frame are printed as separate marks, so a key
    // that goes down and up within one frame still leaves a trace even if it is not held at the
    // end.
    for (const char* name : {"W", "Space", "MouseLeft", "MouseRight", "Back"})
        s << " " << name << (in.key(name) ? "+" : "-") << (in.keyDown(name) ? "v" : "") << (in.keyUp(name) ? "^" : "");
    for (const char* axis : {"PadLeftX", "PadLeftY", "LookX", "LookY"}) s << " " << axis << " " << in.axis(axis);
    s << " device " << int(in.lastDevice());
    return s.str();
}

TEST(SessionRecorderWindow, SdlInputRecordedReplaysToTheSameInputOnEveryFrame) {
    const fs::path dir = fs::temp_directory_path() / "velmorra_recorder_window";
    fs::remove_all(dir);
    fs::create_directories(dir);
    app::Options options;
    options.record = dir / "window.vms";

    // Frame -> the events that arrive before it, and its wall-clock time.
    std::map<int, std::vector<SDL_Event>> events = {
        {2, {mouseMotion(300, 200, 0, 0)}},
        {3, {mouseButton(true, SDL_BUTTON_LEFT, 320, 180), key(true, SDLK_w)}},
        {4, {mouseMotion(330, 170, 10, -10), mouseMotion(340, 160, 10, -10)}},
        {5, {mouseButton(false, SDL_BUTTON_LEFT, 340, 160), padAxis(0, SDL_CONTROLLER_AXIS_LEFTX, 16000)}},
        {7, {mouseButton(true, SDL_BUTTON_RIGHT, 340, 160), mouseMotion(350, 160, 10, 0)}},
        {8, {mouseButton(false, SDL_BUTTON_RIGHT, 350, 160), finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f)}},
        {9, {finger(SDL_FINGERMOTION, 77, 0.3f, 0.5f), key(true, SDLK_SPACE), key(false, SDLK_SPACE)}},
        {11, {finger(SDL_FINGERDOWN, 78, 0.75f, 0.5f), padAxis(0, SDL_CONTROLLER_AXIS_LEFTY, -32768)}},
        {12, {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}},
        {14, {key(true, SDLK_ESCAPE)}},
        {15, {key(false, SDLK_ESCAPE)}},
    };
    // Uneven on purpose, with long frames of 0.05 and 0.1 among them: a recording that kept only
    // the number of frames, and not their lengths, would give a different clock on replay.
    const double wall[] = {1.0 / 60, 0.0171, 0.0163, 0.05, 0.0166, 0.0166, 0.021, 0.0142, 0.1,
                           0.0166, 0.0166, 0.0333, 0.0166, 0.017, 0.016, 0.0166, 0.0166, 0.02};
    // The list of times sets the length of the session: 18 values are frames 0 to 17. An event
    // keyed to a later frame would not be sent, so adding one there means adding times too.
    const int frames = int(std::size(wall));

    std::vector<std::string> recorded;
    {
        engine::World world;
        auto source = std::make_shared<engine::platform::SdlInputSource>();
        // The two sizes differ by a factor of two on each axis, so positions have to be converted
        // on the way in, and a recording that mixed up the two units would replay to other
        // positions.
        source->setScreen({640, 360}, {1280, 720});
        app::SessionRecorder recorder(options, dir / "data");
        recorder.start(world.settings());
        // The world is given the wrapper and not the SDL source itself, so the recorder sees the
        // input on its way into the world.
        world.addInputSource(std::make_shared<engine::ObservedInputSource>(source, recorder));
        for (int f = 0; f < frames; ++f) {
            // Indexing the map creates an empty list for a frame without events, so quiet frames
            // need no check of their own.
            for (const SDL_Event& e : events[f]) source->handle(e);
            // The recorder is told the same duration the world then steps by, and closes the frame
            // after the step. The state is read after both, at the same point as in the replay
            // loop below.
            recorder.beforeFrame(world, wall[f]);
            world.step(wall[f]);
            recorder.afterFrame();
            recorded.push_back(inputState(world));
            // What a crash right now would leave: every frame's input so far, already on the disk.
            if (f == 14) {
                std::ifstream in(dir / "window.vms");
                std::stringstream text;
                text << in.rdbuf();
                // Escape goes down before frame 14 and arrives as the key Back. "key Back down"
                // and its newline are 14 characters, so the file must end with exactly that line
                // while the recorder is still running; the release comes a frame later.
                EXPECT_EQ(text.str().substr(text.str().size() - 14), "key Back down\n") << text.str();
            }
        }
        recorder.finish();
    }

    std::string error;
    auto script = app::Script::load(dir / "window.vms", error);
    ASSERT_TRUE(script) << error;
    std::vector<std::string> replayed;
    {
        auto log = std::make_shared<engine::CaptureLogSink>();
        engine::ScopedLogSink scope(log);
        engine::World world;
        app::Harness harness(world, *log, std::move(*script));
        while (true) {
            harness.advance();
            // Checked between advance and step: the call that ends the script must not be followed
            // by another frame, or the replay would hold one state more than the recording.
            if (harness.finished()) break;
            // Read after advance, which runs the script's commands for this frame, so the step
            // uses the duration recorded for it. Without one it falls back to a sixtieth of a
            // second.
            world.step(app::scriptFrameTime(world).value_or(1.0 / 60));
            replayed.push_back(inputState(world));
        }
        EXPECT_EQ(harness.failures(), 0);
    }
    // An assertion, not an expectation: the loop below indexes both lists with one counter, which
    // is valid only when their lengths agree.
    ASSERT_EQ(replayed.size(), recorded.size());
    for (std::size_t i = 0; i < recorded.size(); ++i) EXPECT_EQ(replayed[i], recorded[i]) << "frame " << i + 1;
}

// A full-screen ad on an ad screen of the window's size; counts its closes and clicks.
struct AdShowing {
    std::shared_ptr<engine::services::AdScreen> ads = std::make_shared<engine::services::AdScreen>(1280, 720);
    int closes = 0, clicks = 0;
    explicit AdShowing(engine::World& world) {
        world.setService<engine::services::AdScreen>(ads);
        engine::services::AdRecord r;
        r.format = engine::services::AdFormat::Interstitial;
        r.state = engine::services::AdState::Showing;
        r.unit = "unit";
        r.label = "Test ad";
        // The callbacks hold a pointer to this object, so it must stay where it was built: a copy
        // or move would leave them counting in the old one. The replay below therefore constructs
        // it in place with emplace.
        ads->refresh(ads->add(r, {[this] { ++closes; }, [this] { ++clicks; }}));
    }
};

TEST(SessionRecorderWindow, APressTheAdOverlayTookReplaysAsThatPress) {
    const fs::path dir = fs::temp_directory_path() / "velmorra_recorder_overlay";
    fs::remove_all(dir);
    fs::create_directories(dir);
    app::Options options;
    options.record = dir / "ad.vms";
    glm::vec2 close{0.0f};
    {
        engine::World world;
        AdShowing ad(world);
        engine::render::ServicesOverlay overlay(world);
        for (const auto& e : overlay.layout({1280, 720}))
            if (e.kind == engine::render::OverlayElement::Kind::CloseButton) close = e.rect.centre();
        // Zero means the layout offered no close button. Stopping here keeps the test from
        // pressing a corner of the window and failing later for an unrelated reason.
        ASSERT_NE(close, glm::vec2(0.0f));
        auto source = std::make_shared<engine::platform::SdlInputSource>();
        source->setScreen({1280, 720}, {1280, 720});
        app::SessionRecorder recorder(options, dir / "data");
        recorder.start(world.settings());
        // The filter answers whether the overlay took the press. Passing it through watchPresses
        // lets the recorder learn that answer, so a taken press is written as an overlay press and
        // not as a touch.
        source->pressFilter = recorder.watchPresses([&](glm::vec2 p) { return overlay.press(p, {1280, 720}); });
        world.addInputSource(std::make_shared<engine::ObservedInputSource>(source, recorder));
        for (int f = 0; f < 6; ++f) {
            // The close button pressed before frame 3, in window points from the top left.
            if (f == 3) {
                // The overlay measures height from the bottom and the window from the top, hence
                // 720 less y: a button at 700 is pressed at 20. Press and release both arrive
                // before the same frame.
                source->handle(mouseButton(true, SDL_BUTTON_LEFT, int(close.x), int(720 - close.y)));
                source->handle(mouseButton(false, SDL_BUTTON_LEFT, int(close.x), int(720 - close.y)));
            }
            recorder.beforeFrame(world, 1.0 / 60);
            world.step(1.0 / 60);
            recorder.afterFrame();
        }
        recorder.finish();
        EXPECT_EQ(ad.closes, 1);
        EXPECT_TRUE(world.input().touches().empty()) << "the overlay's press never reached the game";
    }
    std::string error;
    auto script = app::Script::load(dir / "ad.vms", error);
    ASSERT_TRUE(script) << error;
    // Frames 0, 1 and 2 pass before the press, so the recording must wait three frames and then
    // press.
    EXPECT_NE(script->text().find("wait-frames 3\noverlay-press "), std::string::npos) << script->text();
    for (const bool adShown : {true, false}) {
        auto log = std::make_shared<engine::CaptureLogSink>();
        engine::ScopedLogSink scope(log);
        engine::World world;
        std::optional<AdShowing> ad;
        if (adShown) ad.emplace(world);
        // The script is copied here, not moved, because the loop plays it a second time.
        app::Harness harness(world, *log, *script);
        while (true) {
            harness.advance();
            if (harness.finished()) break;
            world.step(1.0 / 60);
        }
        if (adShown) {
            EXPECT_EQ(harness.failures(), 0);
            EXPECT_EQ(ad->closes, 1);
            // A close with no click shows that the replayed press landed on the close button and
            // not on the ad around it.
            EXPECT_EQ(ad->clicks, 0);
        } else {
            // A replay that has drifted from the session says so where it drifted.
            ASSERT_EQ(harness.failureMessages().size(), 1u);
            // Without an ad nothing takes the press, and that alone must count as a failure;
            // otherwise a replay that had lost the ad would carry on as if the press had worked.
            EXPECT_NE(harness.failureMessages()[0].find("to take the press, found nothing there"), std::string::npos)
                << harness.failureMessages()[0];
        }
    }
}

}  // namespace
