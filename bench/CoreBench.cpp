// Engine core benchmarks: frame overhead, delayed calls, scene loading and
// allocations in a steady frame. Run: build/bench/velmorra_bench

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bench/AllocationCounter.h"
#include "engine/assets/AssetRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/kits/StickWalker.h"
#include "engine/scene3d/Camera.h"

namespace {

class BenchTicker final : public engine::Component {
public:
    int ticks = 0;
    void onUpdate() override { ++ticks; }
    void Fire() { ++ticks; }
};

// The scene written by BM_Load10kObjectScene names this type and its "ticks" field as text, so
// both spellings here must match the JSON there.
VELMORRA_REGISTER(BenchTicker) {
    type.field("ticks", &BenchTicker::ticks);
    type.method("Fire", &BenchTicker::Fire);
}

// Leaves the world one frame old, so the cost of a first frame stays out of the caller's measured
// loop.
void populate(engine::World& world, int count) {
    for (int i = 0; i < count; ++i) world.createObject("ticker").addComponent<BenchTicker>();
    world.step(1.0 / 60.0);  // starts everything and merges the frame lists
}

void BM_FrameWith10kUpdatingComponents(benchmark::State& state) {
    engine::World world;
    populate(world, 10000);
    for (auto _ : state) world.step(1.0 / 60.0);
    // The count is total component updates; kIsRate divides it by the measured time and kInvert
    // turns that over, giving seconds per update. A 100 µs frame over 10,000 components comes out
    // as 1e-8, that is 10 ns. The 10000.0 must follow the number given to populate.
    state.counters["ns_per_component"] =
        benchmark::Counter(10000.0 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWith10kUpdatingComponents)->Unit(benchmark::kMicrosecond);

// The same frame with a game component that reads the stick and moves its
// object: 10,000 walkers (no mover, no animator) under a camera, stick held.
void BM_FrameWith10kStickWalkers(benchmark::State& state) {
    engine::World world;
    // Kept as a shared pointer here as well as given to the world, so the axes can still be set
    // after the source is added.
    auto input = std::make_shared<engine::ScriptedInput>();
    world.addInputSource(input);
    world.createObject("Camera").addComponent<engine::Camera>();
    for (int i = 0; i < 10000; ++i) world.createObject("walker").addComponent<engine::StickWalker>();
    input->setAxis("Horizontal", 0.3f);
    input->setAxis("Vertical", 0.8f);
    // Two untimed frames with the stick already held, so the loop measures walkers under way and
    // not their start.
    world.step(1.0 / 60.0);
    world.step(1.0 / 60.0);
    for (auto _ : state) world.step(1.0 / 60.0);
    state.counters["ns_per_component"] =
        benchmark::Counter(10000.0 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWith10kStickWalkers)->Unit(benchmark::kMicrosecond);

void BM_SteadyFrameAllocations(benchmark::State& state) {
    engine::World world;
    populate(world, 1000);
    // A second settling frame on top of the one in populate, so one-time allocations of the first
    // frames are not counted as steady ones.
    world.step(1.0 / 60.0);
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        // The counter is read right around the step, which keeps allocations made by the benchmark
        // loop itself out of the sum.
        const auto before = bench::allocationCount();
        world.step(1.0 / 60.0);
        allocations += bench::allocationCount() - before;
    }
    // An average over the run, so a rare allocation shows as a fraction: 3 allocations in 600
    // frames give 0.005, not 0.
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SteadyFrameAllocations)->Unit(benchmark::kMicrosecond);

// Each pass gets a fresh world, built and destroyed with the clock stopped; the timed part is
// queuing 100,000 calls and stepping the frames that fire them.
void BM_100kDelayedCalls(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        auto& ticker = world->createObject("ticker").addComponent<BenchTicker>();
        world->step(1.0 / 60.0);
        ticker.setEnabled(false);  // time the calls, not the ticker's own update
        // The step above has already let onUpdate count once, and the check below wants exactly
        // 100,000.
        ticker.ticks = 0;
        state.ResumeTiming();
        // Spread over one second of game time, as a busy level would.
        for (int i = 0; i < 100000; ++i) ticker.invoke(&BenchTicker::Fire, 0.00001f * static_cast<float>(i));
        // The last call is due at 99,999 × 0.00001 = 0.99999 s. Sixty frames reach 1.0 s, which
        // leaves almost no room for rounding; the 61st takes the clock to about 1.017 s. Spreading
        // the calls over a longer time needs more frames here.
        for (int frame = 0; frame < 61; ++frame) world->step(1.0 / 60.0);
        benchmark::DoNotOptimize(ticker.ticks);
        state.PauseTiming();
        // Exact equality catches a lost call as well as a call fired twice or an update that still
        // ran.
        if (ticker.ticks != 100000) {
            state.SkipWithError("not every delayed call fired");
            break;
        }
        world.reset();
        // The clock must be running again when the pass ends, because the next pass opens with
        // PauseTiming and the library stops the clock itself after the last one.
        state.ResumeTiming();
    }
    state.counters["ns_per_call"] = benchmark::Counter(100000.0 * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_100kDelayedCalls)->Unit(benchmark::kMillisecond);

// Times loadSceneNow alone. The library may call this function several times while it settles the
// iteration count; the scene file is then simply written over with the same content.
void BM_Load10kObjectScene(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "velmorra-bench-assets";
    fs::create_directories(root / "scenes");
    {
        // The stream lives in its own block so that it is closed, and the file complete on disk,
        // before the first load reads it.
        std::ofstream out(root / "scenes" / "BenchTown.json");
        out << "{\"kind\": \"scene\", \"objects\": [";
        for (int i = 0; i < 10000; ++i) {
            if (i) out << ",";
            // Houses stand on a grid 100 wide, each with its own turn: number 1234 is at x 34, z
            // 12, turned 1234 % 360 = 154.
            out << "{\"id\": \"o" << i << "\", \"name\": \"House " << i << "\", \"tag\": \"Untagged\","
                << "\"transform\": {\"position\": [" << i % 100 << ", 0, " << i / 100 << "], \"rotation\": [0, "
                << i % 360 << ", 0]},"
                << "\"components\": [{\"type\": \"BenchTicker\", \"ticks\": " << i << "}]}";
        }
        out << "]}";
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        // Puts the temporary folder ahead of the other asset roots, so "BenchTown" is looked for
        // there first.
        world->assets().addRootFront(root);
        state.ResumeTiming();
        const bool ok = world->loadSceneNow("BenchTown");
        state.PauseTiming();
        // The count guards against a scene that loads in part, which would otherwise pass for a
        // fast load. It must match the loop that writes the objects.
        if (!ok || world->objectCount() != 10000) {
            state.SkipWithError("the town did not load");
            break;
        }
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Load10kObjectScene)->Unit(benchmark::kMillisecond);

// 10,000 objects each with a game component that starts a tween when it
// comes on (the front end's ScaleTween); half of them loop for ever.
std::filesystem::path writeTweenScene() {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "velmorra-bench-tweens";
    fs::create_directories(root / "scenes");
    std::ofstream out(root / "scenes" / "BenchTweens.json");
    out << "{\"kind\": \"scene\", \"objects\": [";
    for (int i = 0; i < 10000; ++i) {
        if (i) out << ",";
        // Delays run from 0 to 0.45 in steps of 0.05 and odd numbers loop, so star 7 waits 0.35
        // and repeats while star 10 starts at once and plays once.
        out << "{\"id\": \"t" << i << "\", \"name\": \"Star " << i << "\","
            << "\"transform\": {\"position\": [" << i % 100 << ", 0, " << i / 100 << "]},"
            << "\"components\": [{\"type\": \"ScaleTween\", \"EaseType\": \"easeOutBack\", \"Time\": 0.4,"
            << " \"Delay\": " << (i % 10) * 0.05 << ", \"FScale\": [1, 1, 1], \"Loop\": " << (i % 2 ? "true" : "false")
            << ", \"start\": true}]}";
    }
    out << "]}";
    // The stream closes as the function returns, so callers get a path to a finished file.
    return root;
}

// The scene loaded and brought to its first frame.
void BM_Load10kScaleTweenScene(benchmark::State& state) {
    const std::filesystem::path root = writeTweenScene();
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        world->assets().addRootFront(root);
        state.ResumeTiming();
        const bool ok = world->loadSceneNow("BenchTweens");
        world->step(1.0 / 60.0);  // every tween enabled and started
        state.PauseTiming();
        if (!ok || world->objectCount() != 10000) {
            state.SkipWithError("the scene did not load");
            break;
        }
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Load10kScaleTweenScene)->Unit(benchmark::kMillisecond);

// The same scene, a few frames in, torn down: every ScaleTween stops its
// element's tweens as it is switched off.
void BM_TearDown10kScaleTweenScene(benchmark::State& state) {
    const std::filesystem::path root = writeTweenScene();
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        world->assets().addRootFront(root);
        const bool ok = world->loadSceneNow("BenchTweens");
        // Ten frames are about 0.17 s of game time, run with the clock stopped along with the
        // load.
        for (int frame = 0; frame < 10; ++frame) world->step(1.0 / 60.0);
        if (!ok || world->objectCount() != 10000) {
            state.SkipWithError("the scene did not load");
            break;
        }
        state.ResumeTiming();
        // The one timed statement: the world is destroyed here and not at the end of the pass, so
        // the clock covers the teardown and is running when the next pass pauses it.
        world.reset();
    }
}
BENCHMARK(BM_TearDown10kScaleTweenScene)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main for the benchmark program. The other bench sources register theirs with BENCHMARK
// and have no main, so a second one linked into the same program would clash.
BENCHMARK_MAIN();
