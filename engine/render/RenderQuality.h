#pragma once
// How finely the window draws the 3D scene: the render scale (the scene is
// drawn at that fraction of the window's size and stretched over it; the
// interface is always drawn at full size) and the shadow map's size.
//
// A GPU, or a software rasteriser with plenty of threads, draws everything at
// full quality. Mesa's llvmpipe and softpipe shade on the CPU, and their cost
// grows with the pixels shaded divided by the threads shading them: on a
// machine that gives them only a few threads a full-size frame takes two to
// three times a 60 Hz frame's budget. There the scene is drawn smaller and the
// shadows cheaper (a coarser map, or none with one or two threads), and the
// player's own scale (the "RenderScale" setting, or --render-scale for one
// run) replaces the machine's.
//
// No GL here: the choice is a pure function of what the renderer and the
// process were given, so it can be tested without a context.

#include <optional>
#include <string>
#include <string_view>

namespace engine::render {

// The settings store's key for the player's render scale (a float; an integer 1 reads as 1.0).
inline constexpr std::string_view kRenderScaleKey = "RenderScale";
inline constexpr float kMinRenderScale = 0.5f;
inline constexpr float kMaxRenderScale = 1.0f;
inline constexpr int kFullShadowMapSize = 1024;

struct RenderQuality {
    float renderScale = 1.0f;
    int shadowMapSize = kFullShadowMapSize;
    bool shadows = true;
    // True when the machine's limits chose something below full quality.
    bool reducedForMachine = false;
    // True when the scale is the player's (the setting or the flag), not the machine's choice.
    bool scaleChosenByPlayer = false;
};

// Worker threads a software rasteriser shades with: LP_NUM_THREADS when it is
// a whole number (0 means it shades on the calling thread alone, i.e. one),
// else the CPUs the process may run on, and never more than those CPUs
// (threads beyond them only take turns).
int softwareShadingThreads(const char* lpNumThreads, int cpusAvailable);
// The CPUs this process may run on (its affinity mask), at least 1.
int cpusAvailableToProcess();

// glRenderer: the GL_RENDERER string (null or empty for none); threads: as
// softwareShadingThreads gives; playerScale: the flag's value, else the
// stored setting's, when either is given (clamped to the range).
RenderQuality chooseRenderQuality(std::string_view glRenderer, int threads, std::optional<float> playerScale);

// Whether the window's own framebuffer needs a depth buffer on this machine. Where the
// machine's choice draws the scene below full scale it is drawn into a picture of its own
// and the window only receives pictures laid over it; a software rasteriser takes its
// quick paths for those only into a framebuffer without depth. (Should the player's scale
// be 1 there, the scene is still drawn off the window, at its full size.)
bool windowNeedsDepthBuffer(std::string_view glRenderer, int threads);

// The info line naming the choice, e.g. "render quality: the scene is drawn at
// 0.50 of the window's size (...) without shadows (llvmpipe ... shading with 2 threads)".
std::string describeRenderQuality(const RenderQuality& quality, std::string_view glRenderer, int threads);

}  // namespace engine::render
