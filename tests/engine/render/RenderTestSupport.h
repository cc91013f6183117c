#pragma once
// A display and a GL context for the window tests. When DISPLAY names one it
// is used; otherwise, when Xvfb is installed, the test process starts its own
// (it picks a free display number and reports it through a pipe, so parallel
// test processes never collide) and stops it at exit. With neither, window
// tests skip.

#include <SDL.h>

#include <string>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

namespace rendertest {

// True when a display is there for SDL to open windows on.
bool ensureDisplay();

// A hidden SDL window with a current OpenGL 3.3 core context, for drawing off the screen.
class GlContext {
public:
    GlContext();
    ~GlContext();
    bool ok() const { return m_context != nullptr; }
    const std::string& error() const { return m_error; }

private:
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    std::string m_error;
};

// Sets an environment variable for a scope, restoring it after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);  // value null: unset
    ~ScopedEnv();

private:
    std::string m_name;
    bool m_had = false;
    std::string m_old;
};

}  // namespace rendertest

#define VELMORRA_NEEDS_DISPLAY()                                                  \
    do {                                                                          \
        if (!rendertest::ensureDisplay()) GTEST_SKIP() << "no display and no Xvfb"; \
    } while (0)

#define VELMORRA_NEEDS_GL(ctx)                                                              \
    VELMORRA_NEEDS_DISPLAY();                                                              \
    rendertest::GlContext ctx;                                                             \
    if (!ctx.ok()) GTEST_SKIP() << "no OpenGL 3.3 core context: " << ctx.error()
