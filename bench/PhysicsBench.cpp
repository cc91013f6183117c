// Physics benchmarks: a fixed step with trigger dispatch in a busy scene, a
// character move, and a ray. Run: build/bench/velmorra_bench --benchmark_filter=Physics

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace {

constexpr float kHalfArea = 100.0f;  // a 200 m square

// Counts the trigger events a body hears and keeps it inside the area.
class Roamer final : public engine::Component {
public:
    long events = 0;
    void onFixedUpdate() override {
        glm::vec3 p = transform().position();
        bool moved = false;
        for (int axis : {0, 2}) {
            if (p[axis] > kHalfArea) p[axis] -= 2.0f * kHalfArea, moved = true;
            if (p[axis] < -kHalfArea) p[axis] += 2.0f * kHalfArea, moved = true;
        }
        if (moved) transform().setPosition(p);
    }
    void onTriggerEnter(const engine::Contact&) override { ++events; }
    void onTriggerStay(const engine::Contact&) override { ++events; }
    void onTriggerExit(const engine::Contact&) override { ++events; }
};

class Volume final : public engine::Component {
public:
    long events = 0;
    void onTriggerEnter(const engine::Contact&) override { ++events; }
    void onTriggerStay(const engine::Contact&) override { ++events; }
    void onTriggerExit(const engine::Contact&) override { ++events; }
};

struct BusyScene {
    engine::World world;
    std::vector<Roamer*> roamers;
    std::vector<Volume*> volumes;

    BusyScene(int bodies, int triggers) {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> across(-kHalfArea, kHalfArea);
        std::uniform_real_distribution<float> speed(-6.0f, 6.0f);
        for (int i = 0; i < triggers; ++i) {
            engine::Object& o = world.createObject("Trigger" + std::to_string(i));
            o.transform().setPosition({across(random), 0.0f, across(random)});
            auto& box = o.addComponent<engine::BoxCollider>();
            box.Size = {4, 4, 4};
            box.IsTrigger = true;
            volumes.push_back(&o.addComponent<Volume>());
        }
        for (int i = 0; i < bodies; ++i) {
            engine::Object& o = world.createObject("Body" + std::to_string(i));
            o.transform().setPosition({across(random), 0.0f, across(random)});
            o.addComponent<engine::SphereCollider>().Radius = 0.5f;
            auto& rb = o.addComponent<engine::Rigidbody>();
            rb.UseGravity = false;
            rb.AngularDrag = 0.0f;
            rb.setVelocity({speed(random), 0.0f, speed(random)});
            roamers.push_back(&o.addComponent<Roamer>());
        }
        for (int i = 0; i < 50; ++i) world.step(0.02);  // in the world, pairs formed
    }
    long events() const {
        long n = 0;
        for (auto* r : roamers) n += r->events;
        for (auto* v : volumes) n += v->events;
        return n;
    }
};

// One frame of exactly one fixed step: sync, Bullet, write-back and every trigger event.
void BM_PhysicsFixedStep200Bodies500Triggers(benchmark::State& state) {
    engine::Log::removeAllSinks();
    BusyScene scene(200, 500);
    auto* physics = scene.world.system<engine::PhysicsSystem>();
    const long before = scene.events();
    for (auto _ : state) scene.world.step(0.02);
    state.counters["events/step"] = double(scene.events() - before) / double(state.iterations());
    state.counters["overlaps"] = double(physics->triggerOverlapCount());
}
BENCHMARK(BM_PhysicsFixedStep200Bodies500Triggers)->Unit(benchmark::kMicrosecond);

// The town's shape of trigger use: 500 static 2 m box volumes on a 50 x 10 grid
// 4 m apart, walked through along x at 5 m/s by 200 kinematic capsules
// (radius 0.4, height 1.8) spread over the rows, enters and exits dispatched.
class Walker final : public engine::Component {
public:
    long enters = 0, exits = 0;
    void onFixedUpdate() override {
        glm::vec3 p = transform().position();
        p.x += 5.0f * 0.02f;
        if (p.x > 202.0f) p.x -= 204.0f;  // back to the start of the row, past the last volume
        transform().setPosition(p);
    }
    void onTriggerEnter(const engine::Contact&) override { ++enters; }
    void onTriggerExit(const engine::Contact&) override { ++exits; }
};

struct TriggerGrid {
    engine::World world;
    std::vector<Walker*> walkers;

    TriggerGrid() {
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 50; ++column) {
                engine::Object& o = world.createObject("Volume");
                o.transform().setPosition({float(column) * 4.0f, 1.0f, float(row) * 4.0f});
                auto& box = o.addComponent<engine::BoxCollider>();
                box.Size = {2, 2, 2};
                box.IsTrigger = true;
            }
        std::mt19937 random(11);
        std::uniform_real_distribution<float> along(-2.0f, 202.0f);
        std::uniform_real_distribution<float> across(-1.6f, 1.6f);  // most paths cross the volumes, some graze them
        for (int i = 0; i < 200; ++i) {
            engine::Object& o = world.createObject("Walker");
            o.transform().setPosition({along(random), 0.9f, float(i % 10) * 4.0f + across(random)});
            auto& capsule = o.addComponent<engine::CapsuleCollider>();
            capsule.Radius = 0.4f;
            capsule.Height = 1.8f;
            o.addComponent<engine::Rigidbody>().IsKinematic = true;
            walkers.push_back(&o.addComponent<Walker>());
        }
    }
    long enters() const {
        long n = 0;
        for (auto* w : walkers) n += w->enters;
        return n;
    }
    long exits() const {
        long n = 0;
        for (auto* w : walkers) n += w->exits;
        return n;
    }
};

// One frame of exactly one fixed step in the trigger grid; events are the walkers' counts.
// test:0 is the default (direct overlap tests), test:1 leaves every trigger pair to
// Bullet's contact search as before, for comparison.
void BM_PhysicsTriggerGrid(benchmark::State& state) {
    engine::Log::removeAllSinks();
    TriggerGrid grid;
    auto* physics = grid.world.system<engine::PhysicsSystem>();
    physics->setTriggerPairTest(engine::PhysicsSystem::TriggerPairTest(state.range(0)));
    for (int i = 0; i < 5; ++i) grid.world.step(0.02);
    const long enters = grid.enters(), exits = grid.exits();
    for (auto _ : state) grid.world.step(0.02);
    const double steps = double(state.iterations());
    state.counters["enters/step"] = double(grid.enters() - enters) / steps;
    state.counters["exits/step"] = double(grid.exits() - exits) / steps;
    state.counters["overlaps"] = double(physics->triggerOverlapCount());
}
BENCHMARK(BM_PhysicsTriggerGrid)->ArgName("test")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A character walking across a floor past walls: one move a frame.
void BM_PhysicsMoverMove(benchmark::State& state) {
    engine::Log::removeAllSinks();
    engine::World world;
    engine::Object& floor = world.createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<engine::BoxCollider>().Size = {200, 1, 200};
    for (int i = 0; i < 40; ++i) {
        engine::Object& wall = world.createObject("Wall");
        wall.transform().setPosition({float(i % 8) * 10.0f - 40.0f, 1, float(i / 8) * 10.0f - 25.0f});
        wall.addComponent<engine::BoxCollider>().Size = {6, 2, 0.5f};
    }
    engine::Object& walker = world.createObject("Walker");
    auto& mover = walker.addComponent<engine::CharacterMover>();
    world.step(0.02);
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.016f;
        const glm::vec3 heading(std::sin(t * 0.3f), 0.0f, std::cos(t * 0.3f));
        benchmark::DoNotOptimize(mover.move(heading * 0.05f + glm::vec3(0, -0.005f, 0)));
    }
}
BENCHMARK(BM_PhysicsMoverMove)->Unit(benchmark::kMicrosecond);

void BM_PhysicsRaycast(benchmark::State& state) {
    engine::Log::removeAllSinks();
    BusyScene scene(200, 500);
    auto* physics = scene.world.system<engine::PhysicsSystem>();
    std::mt19937 random(3);
    std::uniform_real_distribution<float> across(-kHalfArea, kHalfArea);
    engine::RaycastHit hit;
    long hits = 0;
    for (auto _ : state) {
        const glm::vec3 from(across(random), 0.0f, across(random));
        hits += physics->raycast(from, {1, 0, 0.3f}, 30.0f, &hit) ? 1 : 0;
    }
    state.counters["hit rate"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_PhysicsRaycast)->Unit(benchmark::kMicrosecond);

}  // namespace
