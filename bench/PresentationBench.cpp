// Presentation benchmarks: a crowd of animated characters, the draw list of
// a busy street, a field of checkpoint markers, the active-camera question
// and a burst of one-shot sounds. Run: build/bench/velmorra_bench --benchmark_filter=Presentation

#include <benchmark/benchmark.h>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/scene3d/Scene3DSystem.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Characters walking and stopping on the shipped player animator, each with a body mesh.
void BM_PresentationAnimatedCrowd(benchmark::State& state) {
    engine::World world;
    const int count = static_cast<int>(state.range(0));
    std::vector<engine::Animator*> animators;
    for (int i = 0; i < count; ++i) {
        auto& o = world.createObject("Walker");
        auto& a = o.addComponent<engine::Animator>();
        a.setController(engine::AnimatorControllerAsset{"player"});
        o.addComponent<engine::MeshRenderer>().Mesh = engine::PrimitiveMesh::Capsule;
        animators.push_back(&a);
    }
    // Stepped once before the check, so that the animators have had a frame in which to go live
    // and the first timed frame carries no start-up work.
    world.step(kFrame);
    // ns_per_animator below divides by the full count, so a crowd that is only partly animated
    // would give a figure that looks better than it is. The run stops with an error instead.
    if (engine::animation(world).liveAnimatorCount() != static_cast<std::size_t>(count)) {
        state.SkipWithError("not every animator is live");
        return;
    }
    std::uint64_t frame = 0;
    for (auto _ : state) {
        // Every tenth of the crowd changes its mind each frame.
        for (std::size_t i = frame % 10; i < animators.size(); i += 10) {
            // Frame 3 flips animators 3, 13, 23 and so on. Each one therefore toggles once in ten
            // frames, and a crowd of 100 has ten starting or stopping in every frame.
            const bool walking = animators[i]->getBool("walk");
            animators[i]->setBool("walk", !walking);
        }
        world.step(kFrame);
        ++frame;
    }
    // The rate flag divides the total by elapsed time and the invert flag turns that over, which
    // leaves seconds per animator per frame. For example, 100 animators over 1,000 frames in 0.1 s
    // come to 0.000001, which the console prints with an SI suffix.
    state.counters["ns_per_animator"] = benchmark::Counter(
        static_cast<double>(count) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PresentationAnimatedCrowd)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_PresentationCollectFrame(benchmark::State& state) {
    engine::World world;
    world.createObject("Camera").addComponent<engine::Camera>();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto& o = world.createObject("Prop");
        // Props stand in rows of 50, one unit apart: prop 120 lands at x 20, z 2.
        o.transform().setPosition({static_cast<float>(i % 50), 0.0f, static_cast<float>(i / 50)});
        o.addComponent<engine::MeshRenderer>().setMaterial(engine::MaterialAsset{"cars/police_body"});
    }
    world.step(kFrame);
    // One frame object serves every iteration, so storage it keeps between calls is not paid for
    // again each time.
    engine::RenderFrame frame;
    auto& s3d = engine::scene3d(world);
    for (auto _ : state) {
        // The world is not stepped inside the loop, so this times the collection alone, over a
        // scene that stays still.
        s3d.collectFrame(frame, 16.0f / 9.0f);
        benchmark::DoNotOptimize(frame.meshes.data());
    }
    state.counters["ns_per_renderer"] = benchmark::Counter(
        static_cast<double>(count) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PresentationCollectFrame)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_PresentationMarkerField(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < 50; ++i) {
        auto& p = world.createObject("Checkpoint").addComponent<engine::ParticleSystem>();
        p.Look = engine::ParticleLook::Marker;
        p.EmissionRate = 20;
    }
    for (int i = 0; i < 120; ++i) world.step(kFrame);  // let every marker fill up
    for (auto _ : state) world.step(kFrame);
    // Counted once after timing ends, so the counter shows how many particles were alive at the
    // finish, not an average.
    std::size_t particles = 0;
    for (auto* p : world.findComponents<engine::ParticleSystem>()) particles += p->particleCount();
    state.counters["particles"] = static_cast<double>(particles);
}
BENCHMARK(BM_PresentationMarkerField)->Unit(benchmark::kMicrosecond);

void BM_PresentationActiveCamera(benchmark::State& state) {
    engine::World world;
    // Depths run from 0 to 6 and repeat, so cameras 6 and 13 share the highest value and the query
    // has a tie to deal with.
    for (int i = 0; i < 20; ++i) world.createObject("Cam").addComponent<engine::Camera>().Depth = static_cast<float>(i % 7);
    world.step(kFrame);
    for (auto _ : state) benchmark::DoNotOptimize(engine::Camera::active(world));
}
BENCHMARK(BM_PresentationActiveCamera);

void BM_PresentationOneShots(benchmark::State& state) {
    engine::World world;
    auto& source = world.createObject("GameManager").addComponent<engine::AudioSource>();
    world.step(kFrame);
    const engine::AudioClipAsset click{"ui/click"};
    // The pointer is dereferenced without a test, so this benchmark depends on the world's audio
    // running on the recording backend.
    auto& recorder = *engine::audio(world).recording();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) source.playOneShot(click, 0.1f);
        world.step(kFrame);
        state.PauseTiming();
        // Emptied each round so that the record does not grow with the iteration count. The clock
        // is paused because this is bookkeeping and not part of playing sounds.
        recorder.clear();
        state.ResumeTiming();
    }
    // The 100 here must match the number of playOneShot calls in the loop above. The time per
    // sound includes its share of the world step.
    state.counters["ns_per_sound"] = benchmark::Counter(100.0 * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PresentationOneShots)->Unit(benchmark::kMicrosecond);

}  // namespace
