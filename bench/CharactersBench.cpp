// The living town's cost: one headless frame of the gameplay scene with its
// population brought up to 50 walking characters with animators and 10 AI
// cars (agents, animators, the characters' logic, the cars' physics, and the
// rest of the level's frame), against the same frame with the town emptied.
// Run: build/bench/velmorra_bench --benchmark_filter=Town

#include <benchmark/benchmark.h>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/kits/AICarController.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/settings/SettingsStore.h"
#include "game/characters/Patrol.h"
#include "game/characters/Patrolling_AI_Bot.h"
#include "game/core/GameManager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

int count(engine::World& world, const char* path) {
    engine::Object* o = world.findByPath(path);
    return o ? static_cast<int>(o->transform().childCount()) : 0;
}

// Police level 7 on the main street, its town filled up to `walkers` people on foot and `cars` cars.
struct PopulatedTown {
    engine::World world;
    int walking = 0;
    int driving = 0;

    PopulatedTown(int walkers, int cars, bool populated) {
        world.system<engine::NavigationSystem>()->setBuildThreads(1);
        world.settings().setInt("CurrentMode", 0);
        world.settings().setInt("Level", 7);
        world.loadSceneNow("MainScene");
        world.step(kFrame);
        engine::Object& people = *world.findByPath("Population/Pedestrians");
        engine::Object& traffic = *world.findByPath("Population/Traffic");
        // More of the same: copies of the first walker and the first car, the car copies spread round the loop.
        engine::Object& walker = people.transform().child(0)->object();
        for (int i = count(world, "Population/Pedestrians"); i < walkers; ++i) {
            engine::Object* copy = world.clone(walker, &people);
            copy->transform().setPosition(walker.transform().position() + glm::vec3(0.7f * float(i % 7), 0, 0));
            copy->getComponent<game::Patrol>()->destPoint = i % 4;
        }
        engine::Object& car = traffic.transform().child(0)->object();
        for (int i = count(world, "Population/Traffic"); i < cars; ++i) {
            engine::Object* copy = world.clone(car, &traffic);
            copy->transform().setPosition(car.transform().position() + glm::vec3(0, 0, -40.0f * float(i - 7)));
            copy->getComponent<engine::AICarController>()->setEnabled(true);
        }
        world.findByPath("Population")->setActive(populated);
        for (int i = 0; i < 60 * 12; ++i) world.step(kFrame);  // everyone under way, every car started
        for (engine::NavMeshAgent* a : world.findComponents<engine::NavMeshAgent>()) walking += a->isActiveAndEnabled();
        for (engine::AICarController* c : world.findComponents<engine::AICarController>()) driving += c->isActiveAndEnabled();
    }
    ~PopulatedTown() { game::GameManager::Instance.reset(); }
};

void BM_TownFrame(benchmark::State& state) {
    engine::Log::removeAllSinks();
    PopulatedTown town(50, 10, state.range(0) != 0);
    for (auto _ : state) town.world.step(kFrame);
    state.counters["walking"] = town.walking;
    state.counters["cars"] = town.driving;
}
BENCHMARK(BM_TownFrame)->Arg(1)->Arg(0)->ArgName("populated")->Unit(benchmark::kMicrosecond);

}  // namespace
