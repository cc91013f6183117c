#pragma once
// The desktop window: SDL's video and event subsystems, one window with an
// OpenGL 3.3 core context, and the event pump that feeds the input source.
// Everything SDL needs to be torn down in order goes with the object.

#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace engine::platform {

class SdlInputSource;

struct WindowSettings {
    std::string title = "Velmorra";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;  // off when frames are measured: the real cost, not the display's pace
    // Asked once the GL context is there, with its GL_RENDERER: whether the window's own
    // framebuffer needs a depth buffer (unset: it does). When it says no, the window is made
    // again without one before it is shown.
    std::function<bool(const std::string& glRenderer)> depthBuffer;
};

class Window {
public:
    enum class Failure { None, NoDisplay, NoGlContext };

    // Whether the window's own framebuffer has a depth buffer.
    bool hasDepthBuffer() const;
    // Opens the window; null with `failure` and `why` when there is no display
    // to open it on or no OpenGL 3.3 core context.
    static std::unique_ptr<Window> open(const WindowSettings& settings, Failure& failure, std::string& why);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    glm::ivec2 sizeInPoints() const;
    glm::ivec2 drawableSize() const;
    void swap();

    // Hands every pending event to `input`; false once the player closed the window.
    // `resized` runs when the window's size changed, `overlayKey` when F3 went down.
    bool pumpEvents(SdlInputSource& input, const std::function<void()>& resized,
                    const std::function<void()>& overlayKey);

private:
    Window() = default;
    struct Sdl;
    std::unique_ptr<Sdl> m_sdl;
    bool m_depth = true;
};

}  // namespace engine::platform
