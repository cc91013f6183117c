#pragma once
// The window run loop: engine/platform's window and OpenGL context, the world stepped on
// the wall clock (clamped to the world's maximum frame time), SDL input,
// SDL_mixer sound, screenshots and the frame-time overlay. docs/window.md
// describes it.

namespace app {

struct Options;

// Exit status when there is no display to open a window on.
constexpr int kExitNoDisplay = 4;

int runWindow(const Options& options);

}  // namespace app
