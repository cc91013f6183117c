#include "engine/render/RenderQuality.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/render/SceneRenderer.h"

namespace engine::render {

namespace {

// A software rasteriser's frame at full size costs roughly its pixels over its
// threads. With this many threads or more the full picture fits a 60 Hz frame
// in the shipped levels; below it the scene is drawn smaller.
constexpr int kFullQualityThreads = 5;

struct ReducedStep {
    int maxThreads;  // this step applies up to this many shading threads
    float renderScale;
    int shadowMapSize;
    bool shadows;
};
// Measured on the town's busiest levels at 1280 x 720 (docs/window.md): with two threads
// even a half-size scene with a 512 map is well over a 60 Hz frame, and the shadow pass
// is a tenth of what is left.
constexpr ReducedStep kReducedSteps[] = {
    {2, 0.5f, 512, false},
    {kFullQualityThreads - 1, 0.75f, 512, true},
};

}  // namespace

int softwareShadingThreads(const char* lpNumThreads, int cpusAvailable) {
    const int cpus = std::max(cpusAvailable, 1);
    if (lpNumThreads && *lpNumThreads) {
        int n = 0;
        const char* end = lpNumThreads + std::strlen(lpNumThreads);
        auto [stop, ec] = std::from_chars(lpNumThreads, end, n);
        if (ec == std::errc() && stop == end && n >= 0) return std::clamp(n, 1, cpus);
    }
    return cpus;
}

int cpusAvailableToProcess() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return 1;
}

RenderQuality chooseRenderQuality(std::string_view glRenderer, int threads, std::optional<float> playerScale) {
    RenderQuality q;
    const bool software = SceneRenderer::isSoftwareRenderer(std::string(glRenderer).c_str());
    if (software && threads < kFullQualityThreads) {
        for (const ReducedStep& step : kReducedSteps) {
            if (threads <= step.maxThreads) {
                q.renderScale = step.renderScale;
                q.shadowMapSize = step.shadowMapSize;
                q.shadows = step.shadows;
                q.reducedForMachine = true;
                break;
            }
        }
    }
    if (playerScale && std::isfinite(*playerScale)) {
        q.renderScale = std::clamp(*playerScale, kMinRenderScale, kMaxRenderScale);
        q.scaleChosenByPlayer = true;
    }
    return q;
}

bool windowNeedsDepthBuffer(std::string_view glRenderer, int threads) {
    const RenderQuality machine = chooseRenderQuality(glRenderer, threads, std::nullopt);
    return !(machine.reducedForMachine && machine.renderScale < 1.0f);
}

std::string describeRenderQuality(const RenderQuality& quality, std::string_view glRenderer, int threads) {
    const std::string renderer = glRenderer.empty() ? std::string("an unnamed renderer") : std::string(glRenderer);
    const char* whose = quality.scaleChosenByPlayer ? "the player's RenderScale"
                        : quality.reducedForMachine ? "chosen for a software rasteriser with few threads"
                                                    : "full quality";
    char machine[200];
    if (SceneRenderer::isSoftwareRenderer(renderer.c_str()))
        std::snprintf(machine, sizeof machine, "%s shading with %d thread%s", renderer.c_str(), threads,
                      threads == 1 ? "" : "s");
    else
        std::snprintf(machine, sizeof machine, "%s", renderer.c_str());
    char shadows[64];
    if (quality.shadows) std::snprintf(shadows, sizeof shadows, "with a %d texel shadow map", quality.shadowMapSize);
    else std::snprintf(shadows, sizeof shadows, "without shadows");
    char line[400];
    std::snprintf(line, sizeof line, "render quality: the scene is drawn at %.2f of the window's size (%s) %s (%s)",
                  double(quality.renderScale), whose, shadows, machine);
    return line;
}

}  // namespace engine::render
