#include "app/Window.h"
#include "app/RunSetup.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Harness.h"
#include "app/Services.h"
#include "app/WindowScreenshots.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/FrameStats.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SdlDeviceBackends.h"
#include "engine/render/SdlInputSource.h"
#include "engine/render/SdlMixerAudioBackend.h"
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

// SDL's window, its GL context and SDL itself, released in the right order whatever happens.
struct SdlSession {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~SdlSession() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};


void printFrameStats(const std::vector<double>& frames) {
    using engine::render::FrameStats;
    std::printf("frame time over %zu frames: median %.2f ms, p90 %.2f ms, p95 %.2f ms, p99 %.2f ms, worst %.2f ms\n",
                frames.size(), FrameStats::percentile(frames, 50) * 1000, FrameStats::percentile(frames, 90) * 1000,
                FrameStats::percentile(frames, 95) * 1000, FrameStats::percentile(frames, 99) * 1000,
                FrameStats::percentile(frames, 100) * 1000);
    std::fflush(stdout);
}

}  // namespace

int runWindow(const Options& options) {
    const auto found = openDataDir(options);
    if (!found) return kExitLoadFailed;
    const fs::path dataDir = *found;
    RunLogs logs(options, dataDir);
    std::optional<Script> script;
    if (!loadScript(options, script)) return kExitLoadFailed;

    // Fingers stay fingers and the mouse stays the mouse: the input source maps each itself.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Without any display named, asking SDL would only make its drivers print their own complaints.
    const auto named = [](const char* variable) {
        const char* v = std::getenv(variable);
        return v && *v;
    };
    if (!named("DISPLAY") && !named("WAYLAND_DISPLAY") && !named("SDL_VIDEODRIVER"))
        return noDisplay("neither DISPLAY nor WAYLAND_DISPLAY names a display");
    SdlSession sdl;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return noDisplay(SDL_GetError());
    // SDL falls back to drivers that show nothing; a player asked for a window, so that is no display,
    // unless SDL_VIDEODRIVER asks for one of them on purpose.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked))
        return noDisplay("neither DISPLAY nor WAYLAND_DISPLAY names a display");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        engine::Log::warning(std::string("game controllers are not available: ") + SDL_GetError());

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    sdl.window = SDL_CreateWindow("Velmorra", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.windowWidth,
                                  options.windowHeight, flags);
    if (!sdl.window) return noDisplay(SDL_GetError());
    sdl.context = SDL_GL_CreateContext(sdl.window);
    if (!sdl.context) {
        std::fprintf(stderr, "velmorra: no OpenGL 3.3 core context (%s); run it with --headless\n", SDL_GetError());
        return kExitNoDisplay;
    }
    // Measuring frames wants the real cost of a frame, not the display's pace.
    SDL_GL_SetSwapInterval(options.frameStats ? 0 : 1);

    int status = kExitOk;
    {
        engine::World world;
        if (!prepareWorld(world, options, dataDir)) return kExitLoadFailed;

        std::string audioError;
        if (auto mixer = engine::render::SdlMixerAudioBackend::open(audioError)) {
            engine::audio(world).setBackend(mixer);
        } else {
            engine::Log::warning("no audio device (" + audioError + "); the game plays without sound");
        }

        auto notices = std::make_shared<engine::render::SdlClipboardNotice>(
            [&world] { return world.time().unscaledTime(); });
        auto* device = world.service<engine::services::LocalDeviceServices>();
        if (device) {
            device->setClipboardNotice(notices);
            device->setScreenSleepControl(std::make_shared<engine::render::SdlScreenSleep>());
        }

        std::unique_ptr<engine::render::WindowRenderer> owned;
        try {
            owned = std::make_unique<engine::render::WindowRenderer>(world);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "velmorra: the renderer could not start: %s\n", e.what());
            return kExitNoDisplay;
        }
        engine::render::WindowRenderer& renderer = *owned;
        world.addSystem(std::move(owned));
        renderer.setNoticeSource([notices] { return notices->currentNotice(); });

        auto input = std::make_shared<engine::render::SdlInputSource>();
        world.addInputSource(input);
        auto updateSize = [&] {
            int ww = 0, wh = 0, dw = 0, dh = 0;
            SDL_GetWindowSize(sdl.window, &ww, &wh);
            SDL_GL_GetDrawableSize(sdl.window, &dw, &dh);
            input->setScreen({ww, wh}, {dw, dh});
            renderer.setSize({dw, dh});
        };
        updateSize();
        input->pressFilter = [&renderer](glm::vec2 p) { return renderer.services().press(p, glm::vec2(renderer.size())); };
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
            const bool due = options.screenshot && !screenshotTaken &&
                             world.time().time() + 1e-6 >= options.screenshotAfter;
            if (!due && !shots->hasPending()) return;
            const engine::render::Pixels pixels = engine::render::readPixels(size);
            shots->fulfil([&](const fs::path& f) { return engine::render::writePng(f, pixels); });
            if (due) {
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
        if (script) harness.emplace(world, logs.capture(), std::move(*script));

        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        std::uint64_t frames = 0;
        std::vector<double> measured;
        bool running = true;
        while (running && !world.quitRequested()) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (e.type == SDL_QUIT) running = false;
                if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                                  e.window.event == SDL_WINDOWEVENT_RESIZED))
                    updateSize();
                if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F3) renderer.toggleOverlay();
                input->handle(e);
            }
            if (!running) break;
            if (harness) {
                harness->advance();
                if (harness->finished() && !options.seconds && !options.frames && !options.screenshot &&
                    !options.frameStats)
                    break;
            }
            if (options.frames && frames >= *options.frames) break;
            if (options.seconds && world.time().unscaledTime() + 1e-9 >= *options.seconds) break;

            const auto now = Clock::now();
            const double wall = frames == 0 ? 1.0 / 60.0 : std::chrono::duration<double>(now - last).count();
            last = now;
            if (frames > 0) {
                renderer.frameStats().add(wall);
                if (options.frameStats && frames > kWarmUpFrames) measured.push_back(wall);
            }
            world.step(std::min(wall, double(world.time().maximumDeltaTime())));
            SDL_GL_SwapWindow(sdl.window);
            ++frames;
            if (screenshotTaken) break;
            if (options.frameStats && measured.size() >= *options.frameStats) {
                printFrameStats(measured);
                break;
            }
        }
        if (harness && !harness->finished() && !screenshotTaken && !(options.frameStats && !measured.empty())) {
            std::fprintf(stderr, "velmorra: the window closed before the script ended\n");
            status = kExitExpectationFailed;
        }
        if (harness && harness->failures() > 0) status = kExitExpectationFailed;
        finishWorld(world, options);
    }
    logs.printIfAsked(options);
    return status;
}

}  // namespace app
