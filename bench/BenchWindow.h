#pragma once
// What the window benchmarks share: a hidden window's GL context to draw in,
// and the measured frames themselves (one step and one draw into an offscreen
// target per iteration, finished, so the time is what the GPU or Mesa's
// software renderer took). They need a display: run them under
//   xvfb-run -s "-screen 0 1280x720x24" build/bench/velmorra_bench --benchmark_filter=...

#include <SDL.h>

#include <glm/vec2.hpp>

#include <benchmark/benchmark.h>

namespace engine {
class World;
namespace render {
class WindowRenderer;
}
}  // namespace engine

namespace bench {

// Opens a hidden 3.3 core context with a depth buffer; when there is no display or no context the
// benchmark is skipped with the reason. Closes it (and SDL) when it goes.
class BenchGlContext {
public:
    explicit BenchGlContext(benchmark::State& state);
    ~BenchGlContext();
    BenchGlContext(const BenchGlContext&) = delete;
    BenchGlContext& operator=(const BenchGlContext&) = delete;
    explicit operator bool() const { return m_context != nullptr; }

private:
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    bool m_sdl = false;
};

// The measured loop, after the caller's warm-up into its bound offscreen target: each iteration steps
// the world one frame and draws it at `size`, finished. Reports median_ms, p95_ms and what the last
// frame drew (draw_calls, meshes, triangles), then unbinds the target.
void measureWindowFrames(benchmark::State& state, engine::World& world, engine::render::WindowRenderer& renderer,
                         glm::ivec2 size);

}  // namespace bench
