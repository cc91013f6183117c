// The gameplay scene's window frame in the town: a level of "MainScene" started
// (its instruction box put away), the player standing at the level's start,
// then each iteration one frame stepped and drawn at 1280 x 720 into an
// offscreen target and finished, as Mesa's software renderer does it under
// Xvfb. Reports the median and 95th-percentile frame (median_ms, p95_ms) and
// what the frame drew. Cases: a level at home, at the station and on the main
// street (mode, level), and one without the buildings' models. Needs a display: run it under
//   xvfb-run -s "-screen 0 1280x720x24" build/bench/velmorra_bench --benchmark_filter=TownWindow

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/render/FrameStats.h"
#include "engine/render/WindowRenderer.h"
#include "engine/settings/SettingsStore.h"
#include "game/core/GameManager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

void BM_TownWindowFrame(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("needs a display: run under xvfb-run -s \"-screen 0 1280x720x24\"");
        return;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        state.SkipWithError(SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return;
    }
    engine::Log::removeAllSinks();
    {
        const glm::ivec2 size{1280, 720};
        engine::World world;
        world.system<engine::NavigationSystem>()->setBuildThreads(1);
        world.settings().setInt("CurrentMode", int(state.range(0)));
        world.settings().setInt("Level", int(state.range(1)));
        world.loadSceneNow("MainScene");
        world.step(kFrame);
        if (engine::Object* popups = world.findByPath("PopupCanvas")) popups->setActive(false);
        // Against the same frame without the buildings' models (their colliders stay).
        if (state.range(2) == 0)
            if (engine::Object* buildings = world.findByPath("Town/Buildings")) buildings->setActive(false);
        engine::render::WindowRenderer renderer(world);
        engine::render::OffscreenTarget target(size);
        renderer.setSize(size);
        target.bind();
        // The town's walkers and cars under way, every texture and model on the card.
        for (int i = 0; i < 120; ++i) {
            world.step(kFrame);
            if (i % 10 == 0) renderer.drawFrame(world, size);
        }
        glFinish();
        std::vector<double> frames;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            world.step(kFrame);
            renderer.drawFrame(world, size);
            glFinish();
            frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        state.counters["median_ms"] = engine::render::FrameStats::percentile(frames, 50) * 1000.0;
        state.counters["p95_ms"] = engine::render::FrameStats::percentile(frames, 95) * 1000.0;
        state.counters["draw_calls"] = renderer.sceneStats().drawCalls;
        state.counters["meshes"] = renderer.sceneStats().meshes;
        state.counters["triangles"] = double(renderer.sceneStats().triangles);
        engine::render::OffscreenTarget::unbind();
        game::GameManager::Instance.reset();
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
}
BENCHMARK(BM_TownWindowFrame)
    ->Args({1, 0, 1})  // home: the garden and the house
    ->Args({0, 2, 1})  // the station
    ->Args({0, 7, 1})  // the main street: the cafe, the bank, the mall across the way
    ->Args({0, 7, 0})  // the main street without the buildings' models
    ->ArgNames({"mode", "level", "buildings"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

}  // namespace
