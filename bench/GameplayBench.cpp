// The real gameplay frame: "MainScene" with a police level running, the
// interface shown, the town's walkers and cars moving and the player walking
// in a wide curve. Reports the time of a frame and the heap allocations a
// frame makes, apart for frames with and without a physics step; a steady
// frame should make none. Run: build/bench/velmorra_bench --benchmark_filter=Gameplay

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/AllocationCounter.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameManager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The stick held forward and swung slowly left and right; a tap when asked.
// Writes straight into the input each poll, so the source itself allocates nothing.
class WalkingStick final : public engine::InputSource {
public:
    float time = 0.0f;
    bool walking = false;
    int tapFrames = 0;
    glm::vec2 tapAt{0.0f};
    void poll(engine::Input& input) override {
        time += float(kFrame);
        input.setAxis("Vertical", walking ? 1.0f : 0.0f);
        input.setAxis("Horizontal", walking ? 0.7f * std::sin(time * 0.4f) : 0.0f);
        if (tapFrames == 2) input.beginTouch(7, tapAt);
        if (tapFrames == 1) input.endTouch(7, tapAt);
        if (tapFrames > 0) --tapFrames;
    }
};

// A sound card that plays nothing: the headless recorder keeps a record of
// every sound for the harness to check, which is its own cost, not the game's.
class QuietAudio final : public engine::AudioBackend {
public:
    engine::VoiceId play(const engine::VoiceRequest&) override { return ++m_next; }
    void stop(engine::VoiceId, double) override {}
    void setVolume(engine::VoiceId, float, double) override {}
    bool isPlaying(engine::VoiceId) const override { return false; }
    void update(double) override {}
    void setPaused(bool) override {}

private:
    engine::VoiceId m_next = 0;
};

struct GameplayLevel {
    engine::World world;
    std::shared_ptr<WalkingStick> stick = std::make_shared<WalkingStick>();
    engine::Object* player = nullptr;

    GameplayLevel(int mode, int level) {
        world.system<engine::NavigationSystem>()->setBuildThreads(1);
        world.addInputSource(stick);
        engine::audio(world).setBackend(std::make_shared<QuietAudio>());
        world.settings().setInt("CurrentMode", mode);
        world.settings().setInt("Level", level);
        world.loadSceneNow("MainScene");
        for (int i = 0; i < 60 * 4; ++i) world.step(kFrame);  // past the ad panel and into the level
        // The level's instruction box: its OK starts play.
        if (engine::Object* ok = world.findByPath("PopupCanvas/InfoBox/OK")) {
            if (auto rect = engine::UiSystem::of(world)->screenRect(*ok)) {
                stick->tapAt = rect->centre();
                stick->tapFrames = 2;
            }
        }
        for (int i = 0; i < 30; ++i) world.step(kFrame);
        stick->walking = true;
        player = world.findByPath("Player");
        for (int i = 0; i < 60 * 5; ++i) world.step(kFrame);  // under way: every list and pool at its size
    }
    ~GameplayLevel() { game::GameManager::Instance.reset(); }
};

void BM_GameplayFrame(benchmark::State& state) {
    engine::Log::removeAllSinks();
    GameplayLevel level(0, static_cast<int>(state.range(0)));
    auto* physics = level.world.system<engine::PhysicsSystem>();
    const glm::vec3 start = level.player ? level.player->transform().position() : glm::vec3(0.0f);
    std::uint64_t withStep = 0, withoutStep = 0, framesWithStep = 0, framesWithoutStep = 0, framesAllocating = 0;
    for (auto _ : state) {
        const std::size_t steps = physics->stepCount();
        const std::uint64_t before = bench::allocationCount();
        level.world.step(kFrame);
        const std::uint64_t made = bench::allocationCount() - before;
        framesAllocating += made > 0;
        if (physics->stepCount() != steps) withStep += made, ++framesWithStep;
        else withoutStep += made, ++framesWithoutStep;
    }
    const glm::vec3 end = level.player ? level.player->transform().position() : glm::vec3(0.0f);
    state.counters["allocs/frame with step"] = framesWithStep ? double(withStep) / double(framesWithStep) : 0.0;
    state.counters["allocs/frame without"] = framesWithoutStep ? double(withoutStep) / double(framesWithoutStep) : 0.0;
    // The frames that allocated at all: level events (an object switched on, a minimap icon made), not the steady frame.
    state.counters["frames allocating"] = double(framesAllocating);
    state.counters["walked m"] = double(glm::length(end - start));
}
// Police level 7 on the main street; a fixed 600 frames (ten seconds of play) a round.
BENCHMARK(BM_GameplayFrame)->Arg(7)->ArgName("level")->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
