// The cost of the game's models: CPU pose sampling of 50 characters a frame
// (headless, each blending two clips as a walker cross-fading does), reading
// every shipped model, and a frame of 20 skinned people and 10 cars in view
// at 1280 x 720 with shadows (needs a display: run it under
//   xvfb-run -s "-screen 0 1280x720x24" build/bench/velmorra_bench --benchmark_filter=Model).

#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchWindow.h"

#include "engine/anim/Animator.h"
#include "engine/assets/AssetRegistry.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/models/Model.h"
#include "engine/models/ModelPose.h"
#include "engine/render/WindowRenderer.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/ModelRenderer.h"

namespace {

namespace fs = std::filesystem;

// Takes a path below the models folder without its extension: "people/mother" reads
// models/people/mother.glb. The error text is dropped, so a caller has to test the result for null
// and give its own reason.
std::shared_ptr<const engine::Model> shipped(const std::string& path) {
    std::string error;
    return engine::Model::readFile(engine::AssetRegistry::defaultRoot() / "models" / (path + ".glb"), path, error);
}

// 50 characters, each a cross-fade of walk into run at its own time: sampling, blending, matrices, palettes.
void BM_ModelPoseSampling50(benchmark::State& state) {
    // One model serves all fifty poses, which are sized from it before the clock starts; the null
    // test has to come first because the poses dereference it.
    auto model = shipped("people/mother");
    if (!model) {
        state.SkipWithError("no people/mother model");
        return;
    }
    std::vector<engine::ModelPose> poses(50, engine::ModelPose(*model));
    // Names are looked up once, so the loop works with clip indices and does no searching.
    const int walk = model->findClip("walk"), run = model->findClip("run");
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60;
        for (std::size_t i = 0; i < poses.size(); ++i) {
            // Characters are 0.1 s apart, so they do not all sample the same moment. With t at
            // 0.5, character 12 is at 1.7: the walk wraps at 1.0 to 0.7 and the run wraps at 0.6
            // to 0.5. The weights 0.6 and 0.4 add up to 1.
            const float at = t + 0.1f * float(i);
            poses[i].blend(*model, {{walk, std::fmod(at, 1.0f), 0.6f}, {run, std::fmod(at, 0.6f), 0.4f}});
            // Has to follow blend, as the matrices are worked out from the pose just blended.
            poses[i].computeMatrices(*model);
        }
        // Handing one palette to the library keeps the compiler from treating the sampling as
        // unused work.
        benchmark::DoNotOptimize(poses.back().palette(0).data());
    }
    state.counters["characters"] = 50;
}
BENCHMARK(BM_ModelPoseSampling50)->Unit(benchmark::kMicrosecond);

// Every .glb under assets/models, read and checked from the files.
void BM_ModelLoadAll(benchmark::State& state) {
    // The folder is walked and the sizes are added up before the loop, so the time is that of
    // reading models and not of searching for them.
    std::vector<fs::path> files;
    std::uintmax_t bytes = 0;
    for (const auto& e : fs::recursive_directory_iterator(engine::AssetRegistry::defaultRoot() / "models"))
        if (e.path().extension() == ".glb") {
            files.push_back(e.path());
            bytes += e.file_size();
        }
    for (auto _ : state) {
        for (const auto& f : files) {
            std::string error;
            auto m = engine::Model::readFile(f, f.string(), error);
            if (!m) state.SkipWithError(error.c_str());
            benchmark::DoNotOptimize(m.get());
        }
    }
    state.counters["models"] = double(files.size());
    // The size of one pass over the files, not of all five passes, in units of 1024 × 1024 bytes.
    state.counters["total_MB"] = double(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ModelLoadAll)->Unit(benchmark::kMillisecond)->Iterations(5);

// The fixed scene for BM_ModelCrowdFrame. People stand in two rows at z -2 and 1, cars behind them
// at z 6 and 12, with the camera at z -16. Changing the layout or the counts makes new timings
// incomparable with earlier ones.
void buildCrowd(engine::World& world) {
    engine::Object& sun = world.createObject("Sun");
    sun.transform().setRotation(engine::Transform::eulerToQuat({50, -30, 0}));
    sun.addComponent<engine::Light>();
    engine::Object& cam = world.createObject("Camera");
    cam.transform().setPosition({0, 5, -16});
    cam.transform().setRotation(engine::Transform::eulerToQuat({14, 0, 0}));
    cam.addComponent<engine::Camera>().FarClip = 400;
    engine::Object& ground = world.createObject("Ground");
    ground.transform().setLocalScale({20, 1, 20});
    ground.addComponent<engine::MeshRenderer>().Mesh = engine::PrimitiveMesh::Plane;
    const char* people[] = {"mother", "mother_police", "husband", "son", "daughter", "thief", "chief", "officer", "medic", "teacher"};
    for (int i = 0; i < 20; ++i) {
        engine::Object& o = world.createObject("Person " + std::to_string(i));
        // Switched off while it is put together, so the animator and renderer already have their
        // controller and model file when the object comes on. The cars below are built the same
        // way.
        o.setActive(false);
        // Ten to a row, 1.6 apart and centred on x 0: person 13 is at x 3 × 1.6 - 7.2 = -2.4 and z
        // 1 × 3 - 2 = 1.
        o.transform().setPosition({float(i % 10) * 1.6f - 7.2f, 0, float(i / 10) * 3.0f - 2.0f});
        auto& a = o.addComponent<engine::Animator>();
        a.Controller = engine::AnimatorControllerAsset{"player"};
        o.addComponent<engine::ModelRenderer>().ModelFile = engine::ModelAsset{std::string("people/") + people[i % 10]};
        o.setActive(true);
        // The remainders mix the states: person 1 has neither flag, 2 walks, 3 runs and 6 has both
        // set.
        a.setBool("walk", i % 2 == 0);
        a.setBool("run", i % 3 == 0);
    }
    const char* cars[] = {"police", "family", "traffic_red", "traffic_yellow", "traffic_green", "traffic_white", "suspect"};
    for (int i = 0; i < 10; ++i) {
        engine::Object& o = world.createObject("Car " + std::to_string(i));
        // Five to a row: car 7 is at x 2 × 5 - 10 = 0 and z 6 + 6 = 12. With seven names for ten
        // cars, the first three models appear twice.
        o.transform().setPosition({float(i % 5) * 5.0f - 10.0f, 0, 6.0f + float(i / 5) * 6.0f});
        o.transform().setRotation(engine::Transform::eulerToQuat({0, 90, 0}));
        o.setActive(false);
        o.addComponent<engine::ModelRenderer>().ModelFile = engine::ModelAsset{std::string("cars/") + cars[i % 7]};
        o.setActive(true);
    }
}

void BM_ModelCrowdFrame(benchmark::State& state) {
    // Declared before the renderer and the target so that it is destroyed after them, while they
    // can still release their GL objects. Without a display it has already marked the benchmark as
    // skipped, so returning is enough.
    const bench::BenchGlContext gl(state);
    if (!gl) return;
    {
        const glm::ivec2 size{1280, 720};
        engine::World world;
        buildCrowd(world);
        engine::render::WindowRenderer renderer(world);
        engine::render::OffscreenTarget target(size);
        renderer.setSize(size);
        // Bound before the warm-up and left bound, because measureWindowFrames draws into the
        // caller's target and unbinds it at the end.
        target.bind();
        // Ten untimed frames, stepped and drawn, keep first-use costs out of the reported median
        // and 95th percentile.
        for (int i = 0; i < 10; ++i) {
            world.step(1.0 / 60.0);
            renderer.drawFrame(world, size);
        }
        bench::measureWindowFrames(state, world, renderer, size);
    }
}
BENCHMARK(BM_ModelCrowdFrame)->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace
