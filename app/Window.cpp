/*
 * Runs the game in a window, from opening the data directory to the exit status. Setup goes from
 * script to window to world, then attaches sound, device services, the renderer and input to that
 * world. Each pass of the loop pumps window events, lets the script act, steps the world, and
 * swaps the buffers, so input from either source reaches the step of the same pass. The recorder,
 * when there is one, wraps the input source, the press filter and each step. Lambdas throughout
 * hold references to locals here, so the order of declaration decides what is still alive when the
 * world is torn down.
 */
#include "app/Window.h"
#include "app/RunSetup.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Harness.h"
#include "app/ScriptFrameTime.h"
#include "app/ScriptHeader.h"
#include "app/Services.h"
#include "app/SessionRecorder.h"
#include "app/WindowScreenshots.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/FrameStats.h"
#include "engine/platform/SdlDeviceBackends.h"
#include "engine/platform/SdlInputSource.h"
#include "engine/platform/SdlMixerAudioBackend.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/Screenshot.h"
#include "engine/render/WindowRenderer.h"
#include "engine/services/LocalDeviceServices.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/UiSystem.h"
#include "game/core/PrefsUtility.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// Frames left out of --frame-stats while shaders compile and caches fill.
constexpr std::uint64_t kWarmUpFrames = 10;

int noDisplay(const char* why) {
    std::fprintf(stderr,
                 "velmorra: no display to open a window on (%s); run it with --headless, for example: "
                 "velmorra --headless --seconds 5\n",
                 why && *why ? why : "SDL found no video device");
    return kExitNoDisplay;
}

// CPU time of the whole process (every thread, a software rasteriser's workers too), in seconds.
double processCpuSeconds() {
    // A failed clock read gives 0. Callers use the difference of two readings, never one by
    // itself.
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0.0;
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// cpuSeconds: the process's CPU time over the measured frames. On a machine shared with
// other work the wall-clock times wait for the cores too; the CPU time a frame takes is
// what the game itself asks of them.
void printFrameStats(const std::vector<double>& frames, double cpuSeconds) {
    using engine::render::FrameStats;
    std::printf("frame time over %zu frames: median %.2f ms, p90 %.2f ms, p95 %.2f ms, p99 %.2f ms, worst %.2f ms\n",
                frames.size(), FrameStats::percentile(frames, 50) * 1000, FrameStats::percentile(frames, 90) * 1000,
                FrameStats::percentile(frames, 95) * 1000, FrameStats::percentile(frames, 99) * 1000,
                FrameStats::percentile(frames, 100) * 1000);
    // With no frames measured there is nothing to divide by.
    if (!frames.empty())
        std::printf("cpu time: %.2f ms a frame, all threads together\n", cpuSeconds * 1000 / double(frames.size()));
    std::fflush(stdout);
}

// The player's stored render scale, if there is one: a float, or a whole number
// (`--set RenderScale=1` stores an integer). A value outside the range is used at
// the nearest end of it, with a warning, since a hand-edited file may hold anything.
std::optional<float> storedRenderScale(const engine::SettingsStore& store) {
    const std::string_view key = engine::render::kRenderScaleKey;
    // An empty result means no stored preference, which is passed on to chooseQuality as it is.
    if (!store.hasKey(key)) return std::nullopt;
    const float stored = store.holdsInt(key) ? float(store.getInt(key)) : store.getFloat(key);
    const float used = std::clamp(stored, engine::render::kMinRenderScale, engine::render::kMaxRenderScale);
    if (used != stored) {
        char line[200];
        std::snprintf(line, sizeof line, "the stored RenderScale %g is outside %g..%g; the scene is drawn at %g",
                      double(stored), double(engine::render::kMinRenderScale),
                      double(engine::render::kMaxRenderScale), double(used));
        engine::Log::warning(line);
    }
    return used;
}

}  // namespace

int runWindow(const Options& options) {
    const auto found = openDataDir(options);
    if (!found) return kExitLoadFailed;
    const fs::path dataDir = *found;
    RunLogs logs(options, dataDir);
    std::optional<Script> script;
    // Loaded before the window opens, so a script that fails to load ends the run without one
    // appearing.
    if (!loadScript(options, script)) return kExitLoadFailed;

    engine::platform::WindowSettings settings;
    settings.width = options.windowWidth;
    settings.height = options.windowHeight;
    settings.fullscreen = options.fullscreen;
    settings.vsync = !options.frameStats;  // measuring frames wants their real cost, not the display's pace
    // A callback, because the GL renderer's name can be read only once a context exists.
    // LP_NUM_THREADS is the thread count Mesa's software rasteriser obeys, so it is weighed
    // together with the CPUs this process may use.
    settings.depthBuffer = [](const std::string& glRenderer) {
        return engine::render::windowNeedsDepthBuffer(
            glRenderer, engine::render::softwareShadingThreads(std::getenv("LP_NUM_THREADS"),
                                                               engine::render::cpusAvailableToProcess()));
    };
    engine::platform::Window::Failure failure = engine::platform::Window::Failure::None;
    std::string why;
    const auto window = engine::platform::Window::open(settings, failure, why);
    if (!window) {
        if (failure == engine::platform::Window::Failure::NoGlContext) {
            std::fprintf(stderr, "velmorra: no OpenGL 3.3 core context (%s); run it with --headless\n", why.c_str());
            return kExitNoDisplay;
        }
        return noDisplay(why.c_str());
    }

    // Declared outside the world's block so that it outlives the world, whose input source and
    // press filter refer to it.
    std::optional<SessionRecorder> recorder;
    if (options.record) recorder.emplace(options, dataDir);

    int status = kExitOk;
    {
        // The block ends the world, and the renderer it owns, while the window and its GL context
        // still exist; GL objects can be freed only with their context there.
        engine::World world;
        // Runs from within prepareWorld. It reads the script's text, so it must not be called
        // after the script has been moved into the harness below.
        const auto storeOpened = [&recorder, &script](const engine::SettingsStore& store) {
            if (script)
                if (const std::string notice = replayStoreNotice(readScriptHeader(script->text()), store);
                    !notice.empty())
                    engine::Log::warning(notice);
            if (recorder) recorder->start(store);
        };
        if (!prepareWorld(world, options, dataDir, storeOpened)) return kExitLoadFailed;

        std::string audioError;
        if (auto mixer = engine::platform::SdlMixerAudioBackend::open(audioError)) {
            engine::audio(world).setBackend(mixer);
        } else {
            engine::Log::warning("no audio device (" + audioError + "); the game plays without sound");
        }

        auto notices = std::make_shared<engine::platform::SdlClipboardNotice>(
            [&world] { return world.time().unscaledTime(); });
        // May be null; the focus handler below captures this pointer and checks it again.
        auto* device = world.service<engine::services::LocalDeviceServices>();
        if (device) {
            device->setClipboardNotice(notices);
            device->setScreenSleepControl(std::make_shared<engine::platform::SdlScreenSleep>());
        }

        std::unique_ptr<engine::render::WindowRenderer> owned;
        try {
            // Built apart from the world first, so a constructor that throws leaves no half-made
            // system in it.
            owned = std::make_unique<engine::render::WindowRenderer>(world);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "velmorra: the renderer could not start: %s\n", e.what());
            return kExitNoDisplay;
        }
        // The reference is taken before ownership moves to the world, and stays valid as long as
        // the world keeps the system.
        engine::render::WindowRenderer& renderer = *owned;
        world.addSystem(std::move(owned));
        // A render scale in the options wins over the stored one, which is then not even read.
        const engine::render::RenderQuality quality =
            renderer.chooseQuality(options.renderScale ? options.renderScale : storedRenderScale(world.settings()));
        engine::Log::info(engine::render::describeRenderQuality(quality, renderer.glRenderer(),
                                                                renderer.shadingThreads()));
        if (!window->hasDepthBuffer())
            engine::Log::info("the window has no depth buffer of its own: the scene is drawn off the window and laid "
                              "over it");
        renderer.setNoticeSource([notices] { return notices->currentNotice(); });

        // Window events are fed to this object directly, while the world may see it only through
        // the observing wrapper. Both share the one source, so recording changes nothing about how
        // events arrive.
        auto input = std::make_shared<engine::platform::SdlInputSource>();
        if (recorder) world.addInputSource(std::make_shared<engine::ObservedInputSource>(input, *recorder));
        else world.addInputSource(input);
        // Input gets the size both in points and in pixels, since the two differ on high-density
        // displays; the renderer needs pixels only. It is called once now, as no resize event need
        // come before the first frame, and then handed to the event pump.
        auto updateSize = [&] {
            const glm::ivec2 drawable = window->drawableSize();
            input->setScreen(window->sizeInPoints(), drawable);
            renderer.setSize(drawable);
        };
        updateSize();
        // The overlay is offered a press before the game is. The recorder must wrap this filter
        // after it is set, because it takes over the existing function and returns one to put in
        // its place.
        input->pressFilter = [&renderer](glm::vec2 p) { return renderer.services().press(p, glm::vec2(renderer.size())); };
        if (recorder) input->pressFilter = recorder->watchPresses(std::move(input->pressFilter));
        input->onText = [&world](const std::string& text) {
            if (auto* ui = engine::UiSystem::of(world)) ui->typeText(text);
        };
        input->onFocus = [device](bool focused) {
            if (device)
                device->notifyAppState(focused ? engine::services::AppState::Foreground
                                               : engine::services::AppState::Background);
        };

        auto shots = std::make_shared<WindowScreenshots>();
        world.setService<WindowScreenshots>(shots);
        bool screenshotTaken = false;
        renderer.afterDraw = [&](glm::ivec2 size) {
            // The small margin absorbs rounding in the summed frame times: without it, a time
            // meant to be 0.5 but summed to 0.4999999999 would put the shot off by a frame.
            const bool due = options.screenshot && !screenshotTaken &&
                             world.time().time() + 1e-6 >= options.screenshotAfter;
            // Leaves before readPixels, since reading the frame back makes the CPU wait for the
            // GPU. When both kinds of screenshot are due, one read serves them.
            if (!due && !shots->hasPending()) return;
            const engine::render::Pixels pixels = engine::render::readPixels(size);
            shots->fulfil([&](const fs::path& f) { return engine::render::writePng(f, pixels); });
            if (due) {
                // Set before the write is tried, so a failed write is not repeated each frame: the
                // loop still ends, with a failing status.
                screenshotTaken = true;
                const std::string error = engine::render::writePng(*options.screenshot, pixels);
                if (!error.empty()) {
                    std::fprintf(stderr, "velmorra: %s\n", error.c_str());
                    status = kExitLoadFailed;
                } else {
                    std::printf("velmorra: saved %s (%dx%d)\n", options.screenshot->string().c_str(), size.x, size.y);
                    std::fflush(stdout);
                }
            }
        };

        std::optional<Harness> harness;
        // The script is moved from here on, but the optional itself still counts as set.
        if (script) harness.emplace(world, logs.capture(), std::move(*script), recorder ? &*recorder : nullptr);
        if (harness && recorder)
            harness->onActed = [&recorder](const std::string& line) { recorder->onScriptCommand(line); };

        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        std::uint64_t frames = 0;
        std::vector<double> measured;
        double cpuAtStart = 0.0;
        bool running = true;
        while (running && !world.quitRequested()) {
            running = window->pumpEvents(*input, updateSize, [&renderer] { renderer.toggleOverlay(); });
            if (!running) break;
            if (harness) {
                harness->advance();
                // The end of the script ends the run only if no other option sets its own stopping
                // point.
                if (harness->finished() && !options.seconds && !options.frames && !options.screenshot &&
                    !options.frameStats)
                    break;
            }
            // Tested before the step, so a limit of 3 steps frames 0, 1 and 2 and stops on the
            // fourth pass.
            if (options.frames && frames >= *options.frames) break;
            if (options.seconds && world.time().unscaledTime() + 1e-9 >= *options.seconds) break;

            const auto now = Clock::now();
            // The first pass has no earlier frame to measure from, so it assumes 1/60 s.
            const double wall = frames == 0 ? 1.0 / 60.0 : std::chrono::duration<double>(now - last).count();
            last = now;
            if (frames > 0) {
                renderer.frameStats().add(wall);
                // The wall time seen at frame 11 began at frame 10, where the CPU reading is
                // taken, so both measurements start at the same moment.
                if (options.frameStats && frames > kWarmUpFrames) measured.push_back(wall);
                if (options.frameStats && frames == kWarmUpFrames) cpuAtStart = processCpuSeconds();
            }
            // A script's frame-time (a recorded session) steps by the recorded times, not the wall clock.
            const double step =
                scriptFrameTime(world).value_or(std::min(wall, double(world.time().maximumDeltaTime())));
            // The recorder needs the very step the world takes, so it gets the final value and not
            // the wall time.
            if (recorder) recorder->beforeFrame(world, step);
            world.step(step);
            if (recorder) recorder->afterFrame();
            window->swap();
            ++frames;
            if (screenshotTaken) break;
            if (options.frameStats && measured.size() >= *options.frameStats) {
                printFrameStats(measured, processCpuSeconds() - cpuAtStart);
                break;
            }
        }
        // A frame or time limit that cuts the script short counts as a failure too. Ending on the
        // requested screenshot or on completed frame statistics does not.
        if (harness && !harness->finished() && !screenshotTaken && !(options.frameStats && !measured.empty())) {
            std::fprintf(stderr, "velmorra: the window closed before the script ended\n");
            status = kExitExpectationFailed;
        }
        // Failed expectations override an earlier status, including that of a screenshot that
        // could not be saved.
        if (harness && harness->failures() > 0) status = kExitExpectationFailed;
        // The closing checks read the scene and the stored values, so this comes before
        // finishWorld and while the world exists.
        if (recorder) recorder->finish(&world);
        finishWorld(world, options);
    }
    logs.printIfAsked(options);
    return status;
}

}  // namespace app
