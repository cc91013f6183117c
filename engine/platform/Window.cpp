/*
 * Opens an SDL window with an OpenGL 3.3 core context, reports its sizes, swaps its buffers and
 * feeds its events to the input source. open goes step by step from the display check through SDL
 * and the window to the context, and records at each failure what went wrong. What has been
 * created so far belongs to the Sdl struct, so an early return cleans up through its destructor.
 * The caller then runs pumpEvents and swap until pumpEvents returns false.
 */
#include "engine/platform/Window.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/SdlInputSource.h"

namespace engine::platform {

struct Window::Sdl {
    bool initialised = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Runs in reverse order of creation: the context needs its window, and both need SDL. Null
    // members are skipped, so a half-finished open can be torn down too.
    ~Sdl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (initialised) SDL_Quit();
    }
};

namespace {
bool named(const char* variable) {
    const char* v = std::getenv(variable);
    // A variable set to an empty string counts as not set.
    return v && *v;
}
}  // namespace

std::unique_ptr<Window> Window::open(const WindowSettings& settings, Failure& failure, std::string& why) {
    // Holds for the early returns below; a failed context changes it, and success clears it at the
    // end.
    failure = Failure::NoDisplay;
    // Fingers stay fingers and the mouse stays the mouse: the input source maps each itself.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Without any display named, asking SDL would only make its drivers print their own complaints.
    if (!named("DISPLAY") && !named("WAYLAND_DISPLAY") && !named("SDL_VIDEODRIVER")) {
        why = "neither DISPLAY nor WAYLAND_DISPLAY names a display";
        return nullptr;
    }
    std::unique_ptr<Window> window(new Window);
    window->m_sdl = std::make_unique<Sdl>();
    Sdl& sdl = *window->m_sdl;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        why = SDL_GetError();
        // initialised is still false, so the destructor would not do this.
        SDL_Quit();
        return nullptr;
    }
    sdl.initialised = true;
    // SDL falls back to drivers that show nothing; a player asked for a window, so that is no display,
    // unless SDL_VIDEODRIVER asks for one of them on purpose.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // An "offscreen" driver that SDL fell back to is refused, but with SDL_VIDEODRIVER=offscreen
    // the two names match and opening goes on.
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        why = "neither DISPLAY nor WAYLAND_DISPLAY names a display";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::warning(std::string("game controllers are not available: ") + SDL_GetError());

    // SDL reads these attributes when it creates the window and context, so they are set
    // beforehand.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Hidden until it is known whether it keeps its depth buffer, so a window made again
    // without one never flashes up twice.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // On failure this leaves whatever it made in sdl, for unmake or the destructor to remove.
    auto make = [&](bool depth) {
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth ? 24 : 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, depth ? 8 : 0);
        sdl.window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      settings.width, settings.height, flags);
        if (!sdl.window) {
            // Set again because an earlier attempt may have left NoGlContext here.
            failure = Failure::NoDisplay;
            why = SDL_GetError();
            return false;
        }
        sdl.context = SDL_GL_CreateContext(sdl.window);
        if (!sdl.context) {
            failure = Failure::NoGlContext;
            why = SDL_GetError();
            return false;
        }
        return true;
    };
    // Clears the pointers after deleting, so a failed second attempt does not make the destructor
    // delete them again.
    auto unmake = [&] {
        if (sdl.context) SDL_GL_DeleteContext(sdl.context);
        if (sdl.window) SDL_DestroyWindow(sdl.window);
        sdl.context = nullptr;
        sdl.window = nullptr;
    };
    if (!make(true)) return nullptr;
    // The callback decides by the renderer's name, which can only be asked of a current context.
    // The first window therefore has a depth buffer, and is replaced if the answer is no, because
    // its pixel format is fixed at creation.
    if (settings.depthBuffer) {
        using GetString = const unsigned char* (*)(unsigned);
        constexpr unsigned kGlRenderer = 0x1F01;
        const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
        if (!settings.depthBuffer(name ? reinterpret_cast<const char*>(name) : "")) {
            unmake();
            // A driver with nothing to offer without one still gets the window it had.
            if (!make(false)) {
                unmake();
                if (!make(true)) return nullptr;
            }
        }
    }
    int depthBits = 0;
    // Asks what the context really got, since a driver may give a different depth size than
    // requested.
    window->m_depth = SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits) == 0 && depthBits > 0;
    SDL_ShowWindow(sdl.window);
    SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
    failure = Failure::None;
    return window;
}

Window::~Window() = default;

bool Window::hasDepthBuffer() const { return m_depth; }

glm::ivec2 Window::sizeInPoints() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_sdl->window, &w, &h);
    return {w, h};
}

glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_sdl->window, &w, &h);
    return {w, h};
}

void Window::swap() { SDL_GL_SwapWindow(m_sdl->window); }

bool Window::pumpEvents(SdlInputSource& input, const std::function<void()>& resized,
                        const std::function<void()>& overlayKey) {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The loop still empties the queue after a quit, so the remaining events reach the input
        // source.
        if (e.type == SDL_QUIT) open = false;
        // SDL can send both events for one resize, so resized may run twice and must cope with
        // that.
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) && resized)
            resized();
        // F3 is passed on to the input source as well, so the game can still read it as a key.
        if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F3 && overlayKey) overlayKey();
        input.handle(e);
    }
    return open;
}

}  // namespace engine::platform
