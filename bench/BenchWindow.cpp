/*
 * Measures the cost of whole frames, simulation and drawing together, in a real OpenGL context on
 * a hidden window. The context object reports a failed setup by marking the benchmark as skipped,
 * and on destruction releases just what it managed to create. The measuring loop waits for the GPU
 * around each frame, then publishes times and scene counts as counters.
 */
#include "BenchWindow.h"

#include <chrono>
#include <cstdlib>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/FrameStats.h"
#include "engine/render/GlProgram.h"
#include "engine/render/WindowRenderer.h"

namespace bench {

namespace {
// A fixed step, so the simulated time per frame does not depend on the machine's speed.
constexpr double kFrame = 1.0 / 60.0;
}

BenchGlContext::BenchGlContext(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("needs a display: run under xvfb-run -s \"-screen 0 1280x720x24\"");
        return;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    m_sdl = true;
    // SDL reads these attributes when it creates the window and context, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    m_window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    m_context = m_window ? SDL_GL_CreateContext(m_window) : nullptr;
    if (!m_context) state.SkipWithError(SDL_GetError());
}

BenchGlContext::~BenchGlContext() {
    // The context goes before its window, and both before SDL shuts down.
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_sdl) SDL_Quit();
}

void measureWindowFrames(benchmark::State& state, engine::World& world, engine::render::WindowRenderer& renderer,
                         glm::ivec2 size) {
    // Finishes GPU work left from setup, so the first frame is not charged for it.
    glFinish();
    std::vector<double> frames;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        world.step(kFrame);
        renderer.drawFrame(world, size);
        // GL calls may return before the GPU is done; without this wait the timing would cover
        // little more than submission.
        glFinish();
        frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["median_ms"] = engine::render::FrameStats::percentile(frames, 50) * 1000.0;
    state.counters["p95_ms"] = engine::render::FrameStats::percentile(frames, 95) * 1000.0;
    // The scene counts are read once after the loop, not averaged over the frames.
    state.counters["draw_calls"] = renderer.sceneStats().drawCalls;
    state.counters["meshes"] = renderer.sceneStats().meshes;
    state.counters["triangles"] = double(renderer.sceneStats().triangles);
    state.counters["shadow_triangles"] = double(renderer.sceneStats().shadowTriangles);
    engine::render::OffscreenTarget::unbind();
}

}  // namespace bench
