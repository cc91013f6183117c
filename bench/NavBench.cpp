// Navigation benchmarks on a 200 m × 200 m town: building the mesh (on all
// cores and on one), rebuilding the tiles under a moved obstacle, and a frame
// of 50 agents walking to destinations across the town.
// Run: build/bench/velmorra_bench --benchmark_filter=Nav

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/settings/SettingsStore.h"
#include "game/core/GameManager.h"

namespace {

// Ground, a grid of houses with streets between them, kerbs and a few props.
struct Town {
    engine::World world;
    engine::NavMeshSurface* surface = nullptr;
    engine::NavigationSystem* nav = nullptr;

    explicit Town(int buildThreads) {
        nav = world.system<engine::NavigationSystem>();
        nav->setBuildThreads(buildThreads);
        engine::Object& town = world.createObject("Town");
        surface = &town.addComponent<engine::NavMeshSurface>();
        auto box = [&](glm::vec3 at, glm::vec3 size) {
            engine::Object& o = world.createObject("Block", &town);
            o.transform().setPosition(at);
            o.addComponent<engine::BoxCollider>().Size = size;
        };
        box({0, -0.5f, 0}, {200, 1, 200});
        std::mt19937 random(11);
        std::uniform_real_distribution<float> height(3.0f, 12.0f), jitter(-1.0f, 1.0f);
        // 10 × 10 blocks of 12 m houses on a 20 m grid: 8 m streets.
        for (int x = 0; x < 10; ++x)
            for (int z = 0; z < 10; ++z) {
                const glm::vec3 centre(-90.0f + float(x) * 20.0f, 0.0f, -90.0f + float(z) * 20.0f);
                const float h = height(random);
                box(centre + glm::vec3(0, h * 0.5f, 0), {12, h, 12});
                box(centre + glm::vec3(0, 0.075f, 0), {14, 0.15f, 14});  // a kerb round it
                box(centre + glm::vec3(8.5f + jitter(random), 0.5f, 8.5f), {1, 1, 1});  // a bin on the corner
            }
        nav->ensureMesh();
    }
    void rebuild() {
        surface->setEnabled(false);
        surface->setEnabled(true);
        nav->ensureMesh();
    }
};

void BM_NavMeshBuildTown(benchmark::State& state) {
    engine::Log::removeAllSinks();
    Town town(int(state.range(0)));
    for (auto _ : state) town.rebuild();
    state.counters["tiles"] = town.nav->tileCount();
    state.counters["polygons"] = town.nav->polygonCount();
}
BENCHMARK(BM_NavMeshBuildTown)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond);

// The gameplay scene's own town: its navigation mesh made at a level start,
// loaded from the shipped bake (baked:1) or built on one thread (baked:0).
// Bake it first: scripts/bake-navmesh.
void BM_NavTownMeshAtLevelStart(benchmark::State& state) {
    engine::Log::removeAllSinks();
    const bool baked = state.range(0) != 0;
    double milliseconds = 0.0;
    int loadedFromBake = 0;
    {
        engine::World world;
        auto& nav = *world.system<engine::NavigationSystem>();
        nav.setBuildThreads(1);
        world.settings().setInt("CurrentMode", 0);
        world.settings().setInt("Level", 7);
        world.loadSceneNow("MainScene");
        for (auto _ : state) {
            nav.setUseBakedMeshes(!baked);
            nav.setUseBakedMeshes(baked);  // whichever it was, the mesh is made again
            nav.ensureMesh();
            milliseconds += nav.lastBuildMilliseconds();
            loadedFromBake += nav.meshWasBaked();
        }
        state.counters["tiles"] = nav.tileCount();
        state.counters["polygons"] = nav.polygonCount();
    }
    game::GameManager::Instance.reset();
    state.counters["baked"] = double(loadedFromBake) / double(state.iterations());
    state.counters["ms by the log"] = milliseconds / double(state.iterations());
}
BENCHMARK(BM_NavTownMeshAtLevelStart)->Arg(1)->Arg(0)->ArgName("baked")->Unit(benchmark::kMillisecond);

void BM_NavObstacleMoved(benchmark::State& state) {
    engine::Log::removeAllSinks();
    Town town(1);
    engine::Object& crate = town.world.createObject("Crate");
    crate.addComponent<engine::NavMeshObstacle>().Size = {2, 2, 2};
    town.rebuild();
    bool there = false;
    for (auto _ : state) {
        there = !there;
        crate.transform().setPosition(there ? glm::vec3(-80, 1, -80) : glm::vec3(-80, 1, -79));
        town.nav->ensureMesh();
    }
}
BENCHMARK(BM_NavObstacleMoved)->Unit(benchmark::kMillisecond);

// The navigation system's per-frame work for 50 agents crossing the town: the
// time of its animate step alone (the rest of each frame is left out), with
// the game's usual questions asked of every agent each frame.
void BM_NavAgents50Frame(benchmark::State& state) {
    engine::Log::removeAllSinks();
    Town town(0);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> street(0, 9);
    auto crossing = [&] {
        // A point on a street between the blocks.
        return glm::vec3(-80.0f + float(street(random) % 9) * 20.0f, 0.0f, -90.0f + float(street(random)) * 20.0f);
    };
    std::vector<engine::NavMeshAgent*> agents;
    for (int i = 0; i < 50; ++i) {
        engine::Object& o = town.world.createObject("Agent" + std::to_string(i));
        o.transform().setPosition(crossing());
        auto& agent = o.addComponent<engine::NavMeshAgent>();
        agent.Speed = 3.5f;
        agent.Radius = 0.4f;
        agents.push_back(&agent);
    }
    town.world.step(1.0 / 60.0);
    for (auto* a : agents) a->setDestination(crossing());
    for (int i = 0; i < 30; ++i) town.world.step(1.0 / 60.0);  // the first paths planned
    long retargets = 0;
    auto& nav = *town.nav;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (auto* a : agents)
            if (!a->pathPending() && a->remainingDistance() < 1.0f) {
                a->setDestination(crossing());
                ++retargets;
            }
        nav.animate(town.world, 1.0f / 60.0f, 1.0f / 60.0f);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // An empty frame (no time passes, so nothing moves) starts the next frame for the agents' questions.
        town.world.step(0.0);
    }
    state.counters["retargets"] = double(retargets);
}
BENCHMARK(BM_NavAgents50Frame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
