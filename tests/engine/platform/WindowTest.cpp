// The game's window on a real display (Xvfb when there is no screen): whether its own
// framebuffer keeps a depth buffer is asked of whoever opens it, with the GL renderer's name.

#include <string>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "../render/RenderTestSupport.h"
#include "engine/platform/Window.h"

using engine::platform::Window;
using engine::platform::WindowSettings;

namespace {

// What the current context's default framebuffer says of its depth attachment.
bool framebufferHasDepth() {
    GLint type = GL_NONE;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    return type != GL_NONE;
}

}  // namespace

TEST(GameWindow, KeepsItsDepthBufferUnlessTheOneOpeningItSaysItNeedsNone) {
    VELMORRA_NEEDS_DISPLAY();
    struct Case {
        const char* name;
        bool ask;     // set the question at all
        bool answer;  // what it answers
        bool depth;   // what the window has
    };
    const Case cases[] = {
        {"nobody asked", false, false, true},
        {"it needs one", true, true, true},
        {"it needs none", true, false, false},
    };
    for (const Case& c : cases) {
        WindowSettings settings;
        settings.width = 160;
        settings.height = 90;
        std::string askedWith;
        int asked = 0;
        if (c.ask)
            settings.depthBuffer = [&](const std::string& renderer) {
                askedWith = renderer;
                ++asked;
                return c.answer;
            };
        Window::Failure failure = Window::Failure::None;
        std::string why;
        const auto window = Window::open(settings, failure, why);
        ASSERT_TRUE(window) << c.name << ": " << why;
        EXPECT_EQ(failure, Window::Failure::None) << c.name;
        EXPECT_EQ(asked, c.ask ? 1 : 0) << c.name;
        if (c.ask) {
            EXPECT_FALSE(askedWith.empty()) << c.name << ": asked with the renderer's name";
        }
        EXPECT_EQ(window->hasDepthBuffer(), c.depth) << c.name;
        EXPECT_EQ(framebufferHasDepth(), c.depth) << c.name << ": as GL sees it";
        EXPECT_EQ(window->drawableSize(), glm::ivec2(160, 90)) << c.name;
    }
}
