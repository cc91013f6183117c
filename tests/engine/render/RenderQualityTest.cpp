// The render quality the window picks: full quality on a GPU and on a software
// rasteriser with threads to spare, a smaller scene and a coarser shadow map
// where a software rasteriser has only a few, and the player's own scale over
// the machine's whenever she gave one. Pure functions: no GL context needed.

#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/RenderQuality.h"

using engine::render::chooseRenderQuality;
using engine::render::kFullShadowMapSize;

namespace {

constexpr const char* kLlvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
constexpr const char* kSoftpipe = "softpipe";
constexpr const char* kGpu = "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)";

TEST(RenderQuality, TheMachineAndThePlayerDecideTheScaleAndTheShadowMap) {
    struct Case {
        const char* renderer;
        int threads;
        std::optional<float> player;
        float scale;
        int shadowMap;  // 0: no shadows
        bool reduced, byPlayer;
    };
    const Case cases[] = {
        // A GPU draws everything at full quality, however few the CPUs.
        {kGpu, 1, std::nullopt, 1.0f, kFullShadowMapSize, false, false},
        {kGpu, 2, 0.5f, 0.5f, kFullShadowMapSize, false, true},
        {"", 2, std::nullopt, 1.0f, kFullShadowMapSize, false, false},  // no renderer string
        // A software rasteriser with threads to spare: full quality.
        {kLlvmpipe, 15, std::nullopt, 1.0f, kFullShadowMapSize, false, false},
        {kLlvmpipe, 5, std::nullopt, 1.0f, kFullShadowMapSize, false, false},
        {kLlvmpipe, 15, 0.7f, 0.7f, kFullShadowMapSize, false, true},
        // Few threads: a smaller scene and a coarser shadow map; one or two: no shadows.
        {kLlvmpipe, 4, std::nullopt, 0.75f, 512, true, false},
        {kLlvmpipe, 3, std::nullopt, 0.75f, 512, true, false},
        {kLlvmpipe, 2, std::nullopt, 0.5f, 0, true, false},
        {kLlvmpipe, 1, std::nullopt, 0.5f, 0, true, false},
        {kSoftpipe, 2, std::nullopt, 0.5f, 0, true, false},
        // The player's scale wins over the machine's; the shadows stay the machine's.
        {kLlvmpipe, 2, 1.0f, 1.0f, 0, true, true},
        {kLlvmpipe, 4, 0.6f, 0.6f, 512, true, true},
        // Out of range, it is taken at the nearest end; a NaN is no choice at all.
        {kLlvmpipe, 15, 0.1f, 0.5f, kFullShadowMapSize, false, true},
        {kLlvmpipe, 15, 4.0f, 1.0f, kFullShadowMapSize, false, true},
        {kLlvmpipe, 2, std::numeric_limits<float>::quiet_NaN(), 0.5f, 0, true, false},
    };
    for (const Case& c : cases) {
        const auto q = chooseRenderQuality(c.renderer, c.threads, c.player);
        const std::string what = std::string(c.renderer) + " with " + std::to_string(c.threads) + " threads, player " +
                                 (c.player ? std::to_string(*c.player) : "none");
        EXPECT_FLOAT_EQ(q.renderScale, c.scale) << what;
        EXPECT_EQ(q.shadows, c.shadowMap > 0) << what;
        if (c.shadowMap > 0) {
            EXPECT_EQ(q.shadowMapSize, c.shadowMap) << what;
        }
        EXPECT_EQ(q.reducedForMachine, c.reduced) << what;
        EXPECT_EQ(q.scaleChosenByPlayer, c.byPlayer) << what;
    }
}

TEST(RenderQuality, ShadingThreadsComeFromTheVariableCappedByTheCpusTheProcessMayUse) {
    struct Case {
        const char* variable;
        int cpus;
        int threads;
    };
    const Case cases[] = {
        {nullptr, 15, 15}, {"", 15, 15},    // unset: as many as the CPUs
        {"2", 15, 2},      {"4", 2, 2},     // never more than the CPUs to run them on
        {"0", 15, 1},                       // 0: the calling thread shades alone
        {"two", 4, 4},     {"2x", 4, 4},    {"-3", 4, 4},  // not a count: ignored
        {nullptr, 0, 1},                    // an affinity that reads as empty still runs on one
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::render::softwareShadingThreads(c.variable, c.cpus), c.threads)
            << (c.variable ? c.variable : "(unset)") << " on " << c.cpus << " CPUs";
    EXPECT_GE(engine::render::cpusAvailableToProcess(), 1);
}

TEST(RenderQuality, TheInfoLineNamesTheScaleTheShadowMapAndWhoChoseThem) {
    const auto reduced = chooseRenderQuality(kLlvmpipe, 2, std::nullopt);
    const std::string line = engine::render::describeRenderQuality(reduced, kLlvmpipe, 2);
    for (const char* part : {"0.50 of the window's size", "without shadows", "software rasteriser with few threads",
                             "shading with 2 threads"})
        EXPECT_NE(line.find(part), std::string::npos) << line;
    const std::string four =
        engine::render::describeRenderQuality(chooseRenderQuality(kLlvmpipe, 4, std::nullopt), kLlvmpipe, 4);
    EXPECT_NE(four.find("0.75 of the window's size (chosen for a software rasteriser with few threads) with a 512 "
                        "texel shadow map"),
              std::string::npos)
        << four;
    const std::string gpu =
        engine::render::describeRenderQuality(chooseRenderQuality(kGpu, 2, 0.8f), kGpu, 2);
    EXPECT_NE(gpu.find("0.80 of the window's size (the player's RenderScale)"), std::string::npos) << gpu;
    EXPECT_EQ(gpu.find("threads"), std::string::npos) << gpu;  // a GPU's thread count means nothing here
}

}  // namespace

// The window's own framebuffer goes without depth only where the machine's choice draws the
// scene below full scale: a software rasteriser with fewer threads than full quality wants.
TEST(RenderQuality, TheWindowGoesWithoutADepthBufferOnlyWhereTheSceneIsDrawnOffIt) {
    struct Case {
        const char* renderer;
        int threads;
        bool depth;
    };
    const Case cases[] = {
        {kLlvmpipe, 1, false},
        {kLlvmpipe, 2, false},
        {kLlvmpipe, 4, false},
        {kSoftpipe, 3, false},
        {kLlvmpipe, 5, true},  // full quality: the scene goes straight in
        {kLlvmpipe, 15, true},
        {kGpu, 2, true},  // a GPU, however few cores
        {"", 2, true},    // no renderer string
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::render::windowNeedsDepthBuffer(c.renderer, c.threads), c.depth)
            << c.renderer << " with " << c.threads << " threads";
}
