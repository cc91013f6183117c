// The gameplay scene's window frame in the town: a level of "MainScene" started
// (its instruction box put away), the player standing at the level's start,
// then each iteration one frame stepped and drawn at 1280 x 720 into an
// offscreen target and finished, as Mesa's software renderer does it under
// Xvfb. Reports the median and 95th-percentile frame (median_ms, p95_ms) and
// what the frame drew. Cases: a level at home, at the station and on the main
// street (mode, level), and one without the buildings' models. Needs a display: run it under
//   xvfb-run -s "-screen 0 1280x720x24" build/bench/velmorra_bench --benchmark_filter=TownWindow

#include <benchmark/benchmark.h>

#include "BenchWindow.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/render/WindowRenderer.h"
#include "engine/settings/SettingsStore.h"
#include "game/core/GameManager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

void BM_TownWindowFrame(benchmark::State& state) {
    const bench::BenchGlContext gl(state);
    if (!gl) return;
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
        bench::measureWindowFrames(state, world, renderer, size);
        game::GameManager::Instance.reset();
    }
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
