// Interface benchmarks: laying out a screenful of elements, finding what a
// finger touches, a frame with tweens running, and the touch controls with a
// finger on the stick. Run: BUILD/bench/velmorra_bench --benchmark_filter=Ui

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/kits/MinimapController.h"
#include "engine/kits/MinimapMarker.h"
#include "engine/kits/TouchControlsStick.h"
#include "engine/kits/TweenSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace {

using engine::Object;

Object& element(engine::World& world, Object& parent, const std::string& name, glm::vec2 at, glm::vec2 size) {
    Object& o = world.createObject(name, &parent);
    auto& rt = o.addComponent<engine::RectTransform>();
    rt.AnchoredPosition = at;
    rt.SizeDelta = size;
    return o;
}

// A menu-like screen: `panels` panels of ten buttons, each with a caption.
Object& buildScreen(engine::World& world, int panels) {
    Object& canvas = world.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    for (int p = 0; p < panels; ++p) {
        Object& panel = element(world, canvas, "Panel" + std::to_string(p), {-800.0f + 40.0f * p, 0}, {300, 1000});
        panel.addComponent<engine::Image>();
        for (int b = 0; b < 10; ++b) {
            Object& button = element(world, panel, "Button" + std::to_string(b), {0, -450.0f + 100.0f * b}, {280, 90});
            button.addComponent<engine::Image>();
            button.addComponent<engine::Button>();
            Object& caption = element(world, button, "Caption", {0, 0}, {260, 80});
            caption.addComponent<engine::Text>().setText("Level");
        }
    }
    return canvas;
}

void BM_UiLayout(benchmark::State& state) {
    engine::World world;
    buildScreen(world, static_cast<int>(state.range(0)));
    auto& ui = *engine::UiSystem::of(world);
    for (auto _ : state) ui.layout();
    state.SetItemsProcessed(state.iterations() * state.range(0) * 21);
    state.SetLabel("elements per second");
}
BENCHMARK(BM_UiLayout)->Arg(5)->Arg(50);

// A frame of a minimap panel with its map and 40 marker icons under a mask, on screen (1) or
// waiting off the screen's left edge (0), as the gameplay scene's does behind the instruction box:
// off screen neither the controller nor the layout should spend anything on it.
void BM_UiMinimapFrame(benchmark::State& state) {
    engine::World world;
    Object& canvas = world.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    const bool shown = state.range(0) != 0;
    Object& panel = element(world, canvas, "MiniMap", {shown ? -700.0f : -1300.0f, 300}, {300, 300});
    panel.addComponent<engine::Image>();
    panel.addComponent<engine::RectMask>();
    Object& map = element(world, panel, "Map", {0, 0}, {800, 800});
    map.addComponent<engine::Image>();
    auto& minimap = panel.addComponent<engine::MinimapController>();
    minimap.Map = map.getComponent<engine::RectTransform>();
    Object& player = world.createObject("Player");
    minimap.setTarget(player.ref());
    for (int i = 0; i < 40; ++i) {
        Object& marked = world.createObject("Marked " + std::to_string(i));
        marked.transform().setPosition({float(i % 8) * 10.0f - 40.0f, 0.0f, float(i / 8) * 10.0f - 20.0f});
        marked.addComponent<engine::MinimapMarker>();
    }
    world.step(1.0f / 60.0f);
    float turn = 0.0f;
    for (auto _ : state) {
        turn += 1.0f;  // she turns, so the map and every icon move each frame
        player.transform().setRotation(engine::Transform::eulerToQuat({0.0f, turn, 0.0f}));
        world.step(1.0f / 60.0f);
    }
    state.SetLabel(shown ? "on screen" : "off screen");
}
BENCHMARK(BM_UiMinimapFrame)->Arg(1)->Arg(0)->ArgName("shown");

void BM_UiHitTest(benchmark::State& state) {
    engine::World world;
    buildScreen(world, static_cast<int>(state.range(0)));
    auto& ui = *engine::UiSystem::of(world);
    ui.layout();
    float x = 0;
    for (auto _ : state) {
        x = x > 1280 ? 0 : x + 7;
        benchmark::DoNotOptimize(ui.hitTest({x, 360}));
    }
}
BENCHMARK(BM_UiHitTest)->Arg(5)->Arg(50);

// A whole frame with a popup of many elements tweening in.
void BM_UiFrameWithTweens(benchmark::State& state) {
    engine::World world;
    Object& canvas = buildScreen(world, 5);
    auto& tweens = *engine::TweenSystem::of(world);
    const int count = static_cast<int>(state.range(0));
    std::vector<Object*> targets;
    for (int i = 0; i < count; ++i) targets.push_back(&element(world, canvas, "T" + std::to_string(i), {0, 0}, {10, 10}));
    for (Object* t : targets) tweens.scale(*t, glm::vec3(2.0f), 1.0f, engine::TweenOptions().looping());
    for (auto _ : state) world.step(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("frames per second");
}
BENCHMARK(BM_UiFrameWithTweens)->Arg(10)->Arg(200);

// A frame of a level's controls with a finger circling on the stick.
void BM_UiTouchControlsFrame(benchmark::State& state) {
    engine::World world;
    auto input = std::make_shared<engine::ScriptedInput>();
    world.addInputSource(input);
    Object& canvas = buildScreen(world, 2);
    Object& stick = element(world, canvas, "Stick", {-660, -300}, {300, 300});
    stick.addComponent<engine::Image>();
    stick.addComponent<engine::TouchControlsStick>();
    world.step(1.0 / 60.0);
    const glm::vec2 centre = engine::UiSystem::of(world)->screenRect(stick)->centre();
    input->beginTouch(1, centre);
    world.step(1.0 / 60.0);
    float angle = 0;
    for (auto _ : state) {
        angle += 0.1f;
        input->moveTouch(1, centre + glm::vec2(std::cos(angle), std::sin(angle)) * 50.0f);
        world.step(1.0 / 60.0);
    }
    benchmark::DoNotOptimize(world.input().axis("Horizontal"));
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("frames per second");
}
BENCHMARK(BM_UiTouchControlsFrame);

}  // namespace
