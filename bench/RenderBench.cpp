// The window's frame cost: a town of 2,000 primitive objects with 30 lit,
// pulsing markers and a full interface (the touch controls, a top bar,
// labels, a filled bar), stepped and drawn at 1280 x 720 into an offscreen
// target, as Mesa's software renderer does it under Xvfb. Each iteration is
// one frame (world step + draw + finish); the median frame time is reported
// as the counter median_ms. Needs a display: run it under
//   xvfb-run -s "-screen 0 1280x720x24" build/bench/velmorra_bench --benchmark_filter=Render

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchWindow.h"

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/kits/TouchControlsButton.h"
#include "engine/kits/TouchControlsStick.h"
#include "engine/render/WindowRenderer.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using engine::Object;

// Fills an empty world with the whole scene: sun and camera, ground and things, markers, then the
// interface. Positions, sizes, colours and seeds all come from loop indices and constants, so each
// run draws the same town and timings can be compared.
void buildTown(engine::World& world) {
    Object& sun = world.createObject("Sun");
    sun.transform().setRotation(engine::Transform::eulerToQuat({50, -30, 0}));
    sun.addComponent<engine::Light>();
    Object& cam = world.createObject("Camera");
    cam.transform().setPosition({0, 6, -30});
    cam.transform().setRotation(engine::Transform::eulerToQuat({12, 0, 0}));
    // The lots reach z 68 and the camera stands at z -30, so the last row is about 98 units ahead,
    // well inside this distance.
    cam.addComponent<engine::Camera>().FarClip = 400;

    // Eight materials are shared by all the things, about 250 to each, instead of one material per
    // object.
    std::vector<std::shared_ptr<engine::Material>> palette;
    for (int i = 0; i < 8; ++i) {
        auto m = std::make_shared<engine::Material>("bench/" + std::to_string(i));
        // The channels stay between 0 and 1 across the palette: the last entry, i = 7, comes to
        // 0.89, 0.45, 0.71.
        m->setColour({0.4f + 0.07f * i, 0.8f - 0.05f * i, 0.5f + 0.03f * i, 1});
        palette.push_back(m);
    }
    // Box is listed twice, so half of the things are boxes and a quarter each are cylinders and
    // spheres.
    const engine::PrimitiveMesh shapes[] = {engine::PrimitiveMesh::Box, engine::PrimitiveMesh::Box,
                                            engine::PrimitiveMesh::Cylinder, engine::PrimitiveMesh::Sphere};
    Object& ground = world.createObject("Ground");
    ground.transform().setLocalScale({16, 1, 16});
    ground.addComponent<engine::MeshRenderer>().Mesh = engine::PrimitiveMesh::Plane;
    // 1,999 more on a 45 x 45 grid of lots, two metres apart.
    for (int i = 0; i < 1999; ++i) {
        Object& o = world.createObject("Thing " + std::to_string(i));
        // Thing 100 is column 10, row 2, which places it at x -24, z -16.
        const int x = i % 45, z = i / 45;
        // The remainder runs 0, 2, 4, 1, 3, so neighbours differ in height: 0.5, 1.7, 2.9, 1.1,
        // 2.3, then again from the start.
        const float h = 0.5f + float((i * 7) % 5) * 0.6f;
        // Raising the centre by half the height stands a shape that is one unit tall, and centred
        // on its origin, on the ground at y 0.
        o.transform().setPosition({float(x) * 2.0f - 44.0f, h * 0.5f, float(z) * 2.0f - 20.0f});
        o.transform().setLocalScale({1.2f, h, 1.2f});
        auto& r = o.addComponent<engine::MeshRenderer>();
        r.Mesh = shapes[i % 4];
        // Shapes repeat every 4 and materials every 8, so a given material always meets the same
        // shape. The town holds eight combinations of mesh and material; changing either list's
        // length changes that number, and with it what there is to batch.
        r.setSharedMaterial(palette[std::size_t(i) % palette.size()]);
    }
    for (int i = 0; i < 30; ++i) {
        Object& m = world.createObject("Marker " + std::to_string(i));
        // Three rows of ten, at z -10, 2 and 14, all among the lots.
        m.transform().setPosition({float(i % 10) * 8.0f - 36.0f, 0, float(i / 10) * 12.0f - 10.0f});
        auto& ps = m.addComponent<engine::ParticleSystem>();
        ps.Look = engine::ParticleLook::Marker;
        // Each marker has its own fixed seed, starting from 1, so they differ from one another yet
        // repeat from run to run.
        ps.Seed = i + 1;
    }

    Object& canvas = world.createObject("Controls");
    canvas.addComponent<engine::Canvas>();
    // Both anchors are set to the same point, so the size is given outright and does not stretch
    // with the parent. The returned reference lets callers add the visible component or use the
    // element as a parent.
    auto element = [&](Object& parent, const char* name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) -> Object& {
        Object& o = world.createObject(name, &parent);
        auto& rt = o.addComponent<engine::RectTransform>();
        rt.setAnchors(anchor, anchor);
        rt.setAnchoredPosition(pos);
        rt.setSizeDelta(size);
        return o;
    };
    Object& stick = element(canvas, "Stick", {0, 0}, {270, 270}, {320, 320});
    stick.addComponent<engine::Image>().Colour = {1, 1, 1, 0.3f};
    stick.addComponent<engine::TouchControlsStick>();
    element(stick, "Knob", {0.5f, 0.5f}, {0, 0}, {140, 140}).addComponent<engine::Image>();
    const char* buttons[] = {"Sprint", "Jump", "Fire1", "Eating"};
    for (int i = 0; i < 4; ++i) {
        // Two by two, measured from the lower right corner: button 3 sits at -420, 380.
        Object& b = element(canvas, buttons[i], {1, 0}, {-200.0f - 220.0f * float(i % 2), 160.0f + 220.0f * float(i / 2)}, {180, 180});
        b.addComponent<engine::Image>().Colour = {0.3f, 0.5f, 0.9f, 0.8f};
        b.addComponent<engine::TouchControlsButton>().ButtonName = buttons[i];
        auto& t = element(b, "Label", {0.5f, 0.5f}, {0, 0}, {180, 60}).addComponent<engine::Text>();
        t.setText(buttons[i]);
        t.FontSize = 32;
    }
    Object& bar = element(canvas, "Top bar", {0.5f, 1}, {0, -50}, {1920, 100});
    bar.addComponent<engine::Image>().Colour = {0, 0, 0, 0.5f};
    for (int i = 0; i < 4; ++i) {
        // Centres are 460 apart and labels 440 wide, which leaves a gap of 20 between them.
        auto& t = element(bar, "Label", {0, 0.5f}, {260.0f + 460.0f * float(i), 0}, {440, 80}).addComponent<engine::Text>();
        t.setText(i == 0 ? "Coins 1200" : i == 1 ? "Level 7" : i == 2 ? "Police mode" : "Find the thief");
        t.FontSize = 36;
    }
    auto& fill = element(canvas, "Progress", {0.5f, 1}, {0, -160}, {600, 30}).addComponent<engine::Image>();
    fill.Fill = engine::FillMethod::Horizontal;
    fill.FillAmount = 0.6f;
}

// Builds the town, warms it up, then measures. The setup costs far more than a frame, so it must
// stay ahead of the measuring call.
void BM_RenderTownFrame(benchmark::State& state) {
    const bench::BenchGlContext gl(state);
    if (!gl) return;
    {
        const glm::ivec2 size{1280, 720};
        // The world, renderer and target live in this inner block so that they are destroyed while
        // the GL context still exists. The world is declared before the renderer that refers to
        // it, and so outlives it.
        engine::World world;
        buildTown(world);
        engine::render::WindowRenderer renderer(world);
        engine::render::OffscreenTarget target(size);
        renderer.setSize(size);
        // Set before the warm-up frames, so that they prepare the same shadow path that is
        // measured.
        renderer.scene().setShadows(state.range(0) != 0);
        target.bind();
        for (int i = 0; i < 10; ++i) {  // shaders compiled, labels made, caches warm
            world.step(1.0 / 60.0);
            renderer.drawFrame(world, size);
        }
        // The loop over the benchmark state runs inside this call, so anything that must not be
        // timed belongs before or after it.
        bench::measureWindowFrames(state, world, renderer, size);
        state.counters["draw_calls"] = renderer.sceneStats().drawCalls + renderer.interfaceDrawCalls();
        state.counters["shadow_triangles"] = double(renderer.sceneStats().shadowTriangles);
    }
}
// Argument: shadows on (1) or off (0).
BENCHMARK(BM_RenderTownFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace
