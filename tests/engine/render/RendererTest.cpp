// The renderer under a real GL context (Xvfb when there is no screen): the
// world seen through the active camera, lighting and shadows, the marker's
// pulse, and the interface drawn over it — images, fills, canvas groups,
// masks, selectable states and text. Pictures are drawn off the screen at a
// small size and read back pixel by pixel.

#include <cstdlib>
#include <cstring>
#include <functional>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <limits>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/GlProgram.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/Screenshot.h"
#include "engine/render/WindowRenderer.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/scene3d/PrimitiveMesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestWorld.h"

using engine::Object;
using engine::render::Pixels;

namespace {

constexpr glm::ivec2 kSize{320, 180};
// What a world without a camera is cleared to.
const glm::u8vec4 kEmpty{20, 20, 26, 255};

bool near(glm::u8vec4 a, glm::u8vec4 b, int tolerance = 3) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > tolerance) return false;
    return true;
}

int brightness(glm::u8vec4 c) { return int(c.r) + int(c.g) + int(c.b); }

std::string show(glm::u8vec4 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

int worstDifference(const Pixels& a, const Pixels& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
        worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    return a.rgba.size() == b.rgba.size() ? worst : 255;
}

std::shared_ptr<engine::Material> material(engine::Colour colour, engine::MaterialShading shading) {
    auto m = std::make_shared<engine::Material>("test/material");
    m->setColour(colour);
    m->setShading(shading);
    return m;
}

struct Scene {
    uitest::UiWorld w;
    std::unique_ptr<engine::render::WindowRenderer> renderer;
    std::unique_ptr<engine::render::OffscreenTarget> target;

    Scene() {
        renderer = std::make_unique<engine::render::WindowRenderer>(w.world);
        target = std::make_unique<engine::render::OffscreenTarget>(kSize);
        renderer->setSize(kSize);
        w.ui().setScreenSize(glm::vec2(kSize));
    }
    ~Scene() { engine::render::OffscreenTarget::unbind(); }

    Pixels draw() {
        target->bind();
        renderer->drawFrame(w.world, kSize);
        return engine::render::readPixels(kSize);
    }

    Object& camera(glm::vec3 position, glm::vec3 euler = {0, 0, 0}) {
        Object& o = w.world.createObject("Camera");
        o.transform().setPosition(position);
        o.transform().setRotation(engine::Transform::eulerToQuat(euler));
        o.addComponent<engine::Camera>();
        return o;
    }
    Object& mesh(const std::string& name, engine::PrimitiveMesh shape, glm::vec3 position, glm::vec3 scale,
                 std::shared_ptr<engine::Material> m) {
        Object& o = w.world.createObject(name);
        o.transform().setPosition(position);
        o.transform().setLocalScale(scale);
        auto& r = o.addComponent<engine::MeshRenderer>();
        r.Mesh = shape;
        r.setSharedMaterial(std::move(m));
        return o;
    }
};

// --- The world ------------------------------------------------------------------

TEST(Renderer, AWorldWithoutACameraIsAPlainDarkScreen) {
    VELMORRA_NEEDS_GL(gl);
    Scene s;
    s.mesh("Box", engine::PrimitiveMesh::Box, {0, 0, 5}, {1, 1, 1},
           material({1, 0, 0, 1}, engine::MaterialShading::Unlit));
    const Pixels p = s.draw();
    EXPECT_EQ(engine::render::distinctColours(p), 1u);
    EXPECT_TRUE(near(p.at(160, 90), kEmpty)) << show(p.at(160, 90));
}

TEST(Renderer, TheActiveCameraSeesAnUnlitBoxInItsOwnColourAgainstTheSky) {
    VELMORRA_NEEDS_GL(gl);
    Scene s;
    s.camera({0, 0, -5});
    s.mesh("Box", engine::PrimitiveMesh::Box, {0, 0, 0}, {1, 1, 1},
           material({1, 0, 0, 1}, engine::MaterialShading::Unlit));
    const Pixels p = s.draw();
    EXPECT_TRUE(near(p.at(160, 90), {255, 0, 0, 255})) << show(p.at(160, 90));
    // The top of the view is sky: bluish, nothing like the box or the empty screen.
    const glm::u8vec4 sky = p.at(160, 175);
    EXPECT_GT(sky.b, sky.r) << show(sky);
    EXPECT_FALSE(near(sky, kEmpty, 10)) << show(sky);
    // A second camera of higher depth elsewhere takes over: the box leaves the centre.
    Object& other = s.camera({0, 0, -5}, {0, 180, 0});
    other.getComponent<engine::Camera>()->Depth = 1;
    EXPECT_FALSE(near(s.draw().at(160, 90), {255, 0, 0, 255}));
}

TEST(Renderer, TheLitSideFacingTheLightIsBrighterAndAShadowDarkensTheGround) {
    VELMORRA_NEEDS_GL(gl);
    Scene s;
    // Looking straight down on a white ground; the sun shines from the left, low.
    s.camera({0, 12, 0}, {90, 0, 0});
    Object& sun = s.w.world.createObject("Sun");
    sun.transform().setRotation(engine::Transform::eulerToQuat({40, 90, 0}));  // towards +X, downwards
    sun.addComponent<engine::Light>();
    s.mesh("Ground", engine::PrimitiveMesh::Plane, {0, 0, 0}, {3, 1, 3},
           material({1, 1, 1, 1}, engine::MaterialShading::Lit));
    // Sunk half a metre into the ground, as a level builder's props often are.
    s.mesh("Tower", engine::PrimitiveMesh::Box, {-2, 1.5f, 0}, {1, 4, 1},
           material({1, 1, 1, 1}, engine::MaterialShading::Lit));
    const Pixels lit = s.draw();
    // The tower's shadow falls to its +X side (the picture's right); the far left ground is open to the sun.
    const glm::vec3 shadowPoint(0.2f, 0, 0), openPoint(-6, 0, 0);
    auto* camera = s.w.world.find("Camera")->getComponent<engine::Camera>();
    const glm::vec3 a = camera->worldToScreenPoint(shadowPoint, glm::vec2(kSize));
    const glm::vec3 b = camera->worldToScreenPoint(openPoint, glm::vec2(kSize));
    const int shadowed = brightness(lit.at(int(a.x), int(a.y)));
    const int open = brightness(lit.at(int(b.x), int(b.y)));
    EXPECT_LT(shadowed + 60, open) << "shadow " << shadowed << ", open ground " << open;
    // A knee-high crate sunk a little into the ground throws a short shadow, and keeps it.
    s.mesh("Crate", engine::PrimitiveMesh::Box, {3, 0.3f, 0}, {0.8f, 0.8f, 0.8f},
           material({1, 1, 1, 1}, engine::MaterialShading::Lit));
    const Pixels withCrate = s.draw();
    const glm::vec3 c = camera->worldToScreenPoint({3.65f, 0, 0}, glm::vec2(kSize));
    EXPECT_LT(brightness(withCrate.at(int(c.x), int(c.y))) + 60, open) << "crate shadow";
    // Without shadows the same point is as bright as the open ground.
    s.renderer->scene().setShadows(false);
    const Pixels flat = s.draw();
    EXPECT_NEAR(brightness(flat.at(int(a.x), int(a.y))), open, 12);
}

TEST(Renderer, RoundShapesAreCutCoarserTheSmallerTheyAppear) {
    VELMORRA_NEEDS_GL(gl);
    using engine::MeshDetail;
    using engine::PrimitiveMesh;
    Scene s;
    s.camera({0, 0, 0});
    Object& ball = s.mesh("Ball", PrimitiveMesh::Sphere, {0, 0, 4}, {2, 2, 2},
                          material({1, 0, 0, 1}, engine::MaterialShading::Unlit));
    s.draw();
    EXPECT_EQ(s.renderer->sceneStats().triangles,
              long(engine::primitiveMesh(PrimitiveMesh::Sphere, MeshDetail::High).triangleCount()));
    // Far off, a few pixels across: the coarsest cut, still drawn in its colour.
    ball.transform().setPosition({0, 0, 60});
    const Pixels far = s.draw();
    EXPECT_EQ(s.renderer->sceneStats().triangles,
              long(engine::primitiveMesh(PrimitiveMesh::Sphere, MeshDetail::Low).triangleCount()));
    EXPECT_TRUE(near(far.at(kSize.x / 2, kSize.y / 2), {255, 0, 0, 255}, 60)) << show(far.at(kSize.x / 2, kSize.y / 2));
}

TEST(Renderer, OnlyCastersWhoseShadowCanBeSeenAreDrawnIntoTheShadowMap) {
    VELMORRA_NEEDS_GL(gl);
    Scene s;
    // Looking straight down on the ground with the sun straight overhead.
    s.camera({0, 12, 0}, {90, 0, 0});
    Object& sun = s.w.world.createObject("Sun");
    sun.transform().setRotation(engine::Transform::eulerToQuat({90, 0, 0}));
    sun.addComponent<engine::Light>();
    const auto white = material({1, 1, 1, 1}, engine::MaterialShading::Lit);
    s.mesh("Ground", engine::PrimitiveMesh::Plane, {0, 0, 0}, {6, 1, 6}, white);
    s.mesh("Tower in view", engine::PrimitiveMesh::Box, {2, 2, 0}, {1, 4, 1}, white);
    // Inside the shadowed area but off screen, and so is the patch of ground it shades.
    s.mesh("Tower off screen", engine::PrimitiveMesh::Box, {22, 2, 0}, {1, 4, 1}, white);
    s.draw();
    // One box: the ground shades nothing (nothing lies under it), the far tower's shadow is out of view.
    EXPECT_EQ(s.renderer->sceneStats().shadowTriangles, 12);
    // A low sun throws the far tower's shadow long, into the picture: now it casts too.
    sun.transform().setRotation(engine::Transform::eulerToQuat({12, -90, 0}));  // towards -X, low
    s.draw();
    EXPECT_EQ(s.renderer->sceneStats().shadowTriangles, 24);
}

TEST(Renderer, AGroundWithThicknessCastsNoShadowButWhatStandsOnItDoes) {
    VELMORRA_NEEDS_GL(gl);
    Scene s;
    s.camera({0, 12, 0}, {90, 0, 0});
    Object& sun = s.w.world.createObject("Sun");
    sun.transform().setRotation(engine::Transform::eulerToQuat({50, 30, 0}));
    sun.addComponent<engine::Light>();
    const auto white = material({1, 1, 1, 1}, engine::MaterialShading::Lit);
    // A slab of ground a metre thick, its top at 0, as the town's is; a road on it and a tower.
    s.mesh("Ground", engine::PrimitiveMesh::Box, {0, -0.5f, 0}, {60, 1, 60}, white);
    s.mesh("Road", engine::PrimitiveMesh::Box, {0, 0.01f, 0}, {4, 0.02f, 30}, white);
    s.mesh("Tower", engine::PrimitiveMesh::Box, {2, 2, 0}, {1, 4, 1}, white);
    const Pixels lit = s.draw();
    // The ground's box casts nothing; the road, standing above it, and the tower still do.
    EXPECT_EQ(s.renderer->sceneStats().shadowTriangles, 24);
    // The tower's shadow still darkens the ground beside it.
    s.renderer->scene().setShadows(false);
    const Pixels flat = s.draw();
    auto* camera = s.w.world.find("Camera")->getComponent<engine::Camera>();
    const glm::vec3 inShadow = camera->worldToScreenPoint({2.0f, 0, 3.0f}, glm::vec2(kSize));
    int darker = 0;
    for (int dy = -20; dy <= 20; ++dy)
        for (int dx = -20; dx <= 20; ++dx) {
            const int x = std::clamp(int(inShadow.x) + dx, 0, kSize.x - 1), y = std::clamp(int(inShadow.y) + dy, 0, kSize.y - 1);
            if (brightness(lit.at(x, y)) + 60 < brightness(flat.at(x, y))) ++darker;
        }
    EXPECT_GT(darker, 0);
}

// Fragments that pass the depth test while the frame is drawn: what a software rasteriser shades.
long shadedFragments(Scene& s) {
    GLuint query = 0;
    glGenQueries(1, &query);
    s.target->bind();
    glBeginQuery(GL_SAMPLES_PASSED, query);
    s.renderer->drawFrame(s.w.world, kSize);
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint passed = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &passed);
    glDeleteQueries(1, &query);
    return long(passed);
}

TEST(Renderer, WhatStandsIsDrawnBeforeTheFloorUnderItSoEachPixelIsShadedOnce) {
    VELMORRA_NEEDS_GL(gl);
    Scene s;
    s.renderer->scene().setShadows(false);  // the shadow map's fragments would count too
    // Standing over a floor, looking along it at a wall that hides its far end. In one
    // material, so all of it could be one batch; the floor's middle is nearer than the wall's.
    s.camera({0, 1.5f, 0}, {8, 0, 0});
    Object& sun = s.w.world.createObject("Sun");
    sun.transform().setRotation(engine::Transform::eulerToQuat({50, 30, 0}));
    sun.addComponent<engine::Light>();
    const auto stone = material({0.7f, 0.7f, 0.7f, 1}, engine::MaterialShading::Lit);
    s.mesh("Floor", engine::PrimitiveMesh::Box, {0, -0.5f, 3}, {40, 1, 20}, stone);
    s.mesh("Wall", engine::PrimitiveMesh::Box, {0, 3, 8}, {40, 6, 1}, stone);
    const long pixels = long(kSize.x) * kSize.y;
    const Pixels p = s.draw();
    // Both are in the picture: the floor near the bottom edge, the wall across the middle.
    EXPECT_FALSE(near(p.at(kSize.x / 2, 2), p.at(kSize.x / 2, kSize.y / 2), 2));
    // The floor behind the wall is never shaded: no pixel more than once (the sky fills the rest).
    EXPECT_LE(shadedFragments(s), pixels);
    // A flat slab on the floor, nearer than both, is drawn before the floor it lies on.
    s.mesh("Rug", engine::PrimitiveMesh::Box, {0, 0.01f, 4}, {6, 0.02f, 4}, stone);
    EXPECT_LE(shadedFragments(s), pixels);
}

TEST(Renderer, WhatLiesOutsideTheShadowBoxIsLitAsItWouldBeInside) {
    VELMORRA_NEEDS_GL(gl);
    Scene s;
    Object& camera = s.camera({0, 2, -10});
    Object& sun = s.w.world.createObject("Sun");
    sun.transform().setRotation(engine::Transform::eulerToQuat({50, 30, 0}));
    sun.addComponent<engine::Light>();
    // Two boxes alike, their fronts turned to the camera: one near, in the shadow box around the
    // point ahead of the camera, one 70 m off, far outside it (and nearer than the fog).
    const auto stone = material({0.8f, 0.6f, 0.4f, 1}, engine::MaterialShading::Lit);
    s.mesh("Near", engine::PrimitiveMesh::Box, {-3, 2, 0}, {2, 2, 2}, stone);
    s.mesh("Far", engine::PrimitiveMesh::Box, {20, 8, 60}, {12, 12, 12}, stone);
    const Pixels p = s.draw();
    auto* cam = camera.getComponent<engine::Camera>();
    const glm::vec3 nearFront = cam->worldToScreenPoint({-3, 2, -1.01f}, glm::vec2(kSize));
    const glm::vec3 farFront = cam->worldToScreenPoint({20, 8, 53.99f}, glm::vec2(kSize));
    const glm::u8vec4 nearColour = p.at(int(nearFront.x), int(nearFront.y));
    const glm::u8vec4 farColour = p.at(int(farFront.x), int(farFront.y));
    EXPECT_TRUE(near(nearColour, farColour, 1)) << show(nearColour) << " near, " << show(farColour) << " far";
    EXPECT_FALSE(near(farColour, p.at(kSize.x / 2, kSize.y - 2), 10)) << "the far box is in the picture";
}

TEST(Renderer, FlushesMidFrameOnlyOnASoftwareRasteriser) {
    using engine::render::SceneRenderer;
    EXPECT_TRUE(SceneRenderer::isSoftwareRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(SceneRenderer::isSoftwareRenderer("softpipe"));
    EXPECT_FALSE(SceneRenderer::isSoftwareRenderer("Mali-G78"));
    EXPECT_FALSE(SceneRenderer::isSoftwareRenderer("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)"));
    EXPECT_FALSE(SceneRenderer::isSoftwareRenderer(nullptr));
    VELMORRA_NEEDS_GL(gl);
    Scene s;
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    EXPECT_EQ(s.renderer->scene().flushTriangles() > 0, SceneRenderer::isSoftwareRenderer(name)) << name;
}

TEST(Renderer, OnASoftwareRasteriserTheHeapKeepsWhatIsFreedAtItsTop) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the kept heap is a glibc setting";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator takes the place of glibc's heap";
#else
    VELMORRA_NEEDS_GL(gl);
    Scene s;
    if (s.renderer->scene().flushTriangles() == 0) GTEST_SKIP() << "not a software rasteriser";
    // Blocks like the rasteriser's (below the size glibc maps on its own), freed newest first,
    // so the heap's top is what comes free.
    std::vector<char*> blocks;
    for (int i = 0; i < 512; ++i) {
        blocks.push_back(static_cast<char*>(std::malloc(64 * 1024 - 64)));
        std::memset(blocks.back(), i, 64 * 1024 - 64);
    }
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
    // Much of the 32 MB (some blocks filled gaps lower down) stays at the top for the next frame
    // instead of going back to the system (by default glibc keeps 128 KB there, a few MB once
    // large blocks have come and gone).
    EXPECT_GE(mallinfo2().keepcost, std::size_t(12) << 20);
#endif
}

TEST(Renderer, AMarkersGlowPulsesBetweenItsDimAndBrightPhases) {
    VELMORRA_NEEDS_GL(gl);
    Scene s;
    Object& cam = s.camera({0, 1.5f, -6});
    cam.getComponent<engine::Camera>()->Background = {0, 0, 0, 1};
    Object& marker = s.w.world.createObject("Marker");
    auto& ps = marker.addComponent<engine::ParticleSystem>();
    ps.Look = engine::ParticleLook::Marker;
    ps.EmissionRate = 0;  // the column alone
    ps.PulsePeriod = 2.0f;
    ps.StartColour = {1, 0.8f, 0.2f, 1};
    auto columnBrightness = [&] {
        const Pixels p = s.draw();
        auto* camera = cam.getComponent<engine::Camera>();
        const glm::vec3 foot = camera->worldToScreenPoint({0.5f, 0.4f, 0}, glm::vec2(kSize));
        return brightness(p.at(int(foot.x), int(foot.y)));
    };
    s.w.step(15);  // past the quarter-second fade-in, at the dim phase
    const float dimGlow = ps.glow();
    const int dim = columnBrightness();
    for (int i = 0; i < 60; ++i) s.w.step();  // half a period on: the bright phase
    const float brightGlow = ps.glow();
    const int bright = columnBrightness();
    ASSERT_GT(brightGlow, dimGlow + 0.3f);
    EXPECT_GT(bright, dim + 40) << "glow " << dimGlow << " -> " << brightGlow;
    ps.stop(true, engine::ParticleSystem::StopBehaviour::StopEmittingAndClear);
    s.w.step(30);
    EXPECT_LT(columnBrightness(), dim);
}

// --- The render scale -----------------------------------------------------------

TEST(Renderer, AtHalfScaleTheSceneIsDrawnSmallerAndStretchedWhileTheInterfaceStaysSharp) {
    VELMORRA_NEEDS_GL(gl);
    Scene s;
    s.camera({0, 0, -5});
    s.mesh("Box", engine::PrimitiveMesh::Box, {0, 0, 0}, {1, 1, 1},
           material({1, 0, 0, 1}, engine::MaterialShading::Unlit));
    // A line one screen pixel wide (6 canvas units of the 1920-wide layout on a 320-pixel screen),
    // covering exactly column 161 from top to bottom.
    Object& canvas = s.w.canvas("Canvas");
    Object& line = s.w.imageElement(canvas, "Line", {9, 0}, {6, 1080});
    line.getComponent<engine::Image>()->Colour = {0, 1, 0, 1};
    s.w.step();
    auto redInRow = [](const Pixels& p, int y) {
        int red = 0;
        for (int x = 0; x < kSize.x; ++x) red += near(p.at(x, y), {255, 0, 0, 255}, 8);
        return red;
    };
    auto blendsInRow = [](const Pixels& p, int y) {
        // Pixels neither the box's red nor the sky beside it: what a filtered edge is made of.
        const glm::u8vec4 sky = p.at(5, y);
        int between = 0;
        for (int x = 0; x < 150; ++x) between += !near(p.at(x, y), sky, 8) && !near(p.at(x, y), {255, 0, 0, 255}, 8);
        return between;
    };

    const Pixels full = s.draw();
    EXPECT_FALSE(s.renderer->sceneTargetSize()) << "at scale 1 the scene goes straight into the window";

    s.renderer->setRenderScale(0.5f);
    EXPECT_EQ(s.renderer->sceneSize(kSize), glm::ivec2(160, 90));
    const Pixels half = s.draw();
    EXPECT_EQ(s.renderer->sceneTargetSize(), glm::ivec2(160, 90));
    EXPECT_EQ(half.size, kSize) << "the picture is the window's size";

    // The box covers the same part of the window, give or take the half-size target's pixel.
    EXPECT_NEAR(redInRow(half, 90), redInRow(full, 90), 4);
    EXPECT_GT(redInRow(full, 90), 20);
    EXPECT_GT(blendsInRow(half, 90), blendsInRow(full, 90)) << "the stretched edge is filtered";
    // The interface is drawn at the window's size: the line is exactly one pixel wide.
    for (const int y : {20, 90, 160}) {
        EXPECT_TRUE(near(half.at(161, y), {0, 255, 0, 255}, 2)) << y << ": " << show(half.at(161, y));
        EXPECT_EQ(half.at(161, y), full.at(161, y)) << y;
        for (const int x : {160, 162}) EXPECT_LT(int(half.at(x, y).g), 200) << x << "," << y << ": " << show(half.at(x, y));
    }

    // Back at 1 the picture is exactly the full-size one again, and the target is let go.
    s.renderer->setRenderScale(1.0f);
    const Pixels again = s.draw();
    EXPECT_FALSE(s.renderer->sceneTargetSize());
    EXPECT_EQ(again.rgba, full.rgba);
}

// A window made without a depth buffer: the scene is drawn into a picture of its own even at
// full scale, so what is nearer still hides what is behind, and the picture is the one a
// framebuffer with depth shows.
TEST(Renderer, IntoAFramebufferWithoutDepthTheSceneIsDrawnOffItAndStillHidesWhatIsBehind) {
    VELMORRA_NEEDS_GL(gl);
    Scene s;
    s.camera({0, 0, -5});
    // Drawn nearest first: without a depth test the far wall would be painted over the box.
    s.mesh("Box", engine::PrimitiveMesh::Box, {0, 0, 0}, {1, 1, 1},
           material({1, 0, 0, 1}, engine::MaterialShading::Unlit));
    s.mesh("Wall", engine::PrimitiveMesh::Box, {0, 0, 4}, {8, 4, 0.5f},
           material({0, 0, 1, 1}, engine::MaterialShading::Unlit));
    Object& canvas = s.w.canvas("Canvas");
    Object& badge = s.w.imageElement(canvas, "Badge", {600, -300}, {200, 200});
    badge.getComponent<engine::Image>()->Colour = {0, 1, 0, 1};
    s.w.step();

    for (const float scale : {1.0f, 0.5f}) {
        s.renderer->setRenderScale(scale);
        const Pixels withDepth = s.draw();
        EXPECT_EQ(s.renderer->sceneTargetSize().has_value(), scale < 1.0f) << scale;

        GLuint colour = 0, framebuffer = 0;
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize.x, kSize.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        s.renderer->drawFrame(s.w.world, kSize);
        const Pixels without = engine::render::readPixels(kSize);
        EXPECT_EQ(s.renderer->sceneTargetSize(), s.renderer->sceneSize(kSize)) << scale;
        EXPECT_EQ(s.renderer->interfaceTargetSize(), kSize) << scale << ": the interface is kept there too";
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &colour);

        EXPECT_TRUE(near(without.at(160, 90), {255, 0, 0, 255}, 2)) << scale << ": the box in front, "
                                                                     << show(without.at(160, 90));
        EXPECT_TRUE(near(without.at(120, 90), {0, 0, 255, 255}, 2)) << scale << ": the wall beside it";
        EXPECT_TRUE(near(without.at(260, 40), {0, 255, 0, 255}, 2)) << scale << ": the badge over the scene";
        EXPECT_LE(worstDifference(without, withDepth), 2) << scale;
    }
}

TEST(Renderer, TheRenderScaleIsKeptWithinItsRangeAndTheSceneSizeIsNeverEmpty) {
    VELMORRA_NEEDS_GL(gl);
    Scene s;
    struct Case {
        float asked, kept;
        glm::ivec2 window, scene;
    };
    const Case cases[] = {
        {0.5f, 0.5f, {1280, 720}, {640, 360}},
        {0.75f, 0.75f, {1280, 720}, {960, 540}},
        {0.7f, 0.7f, {1281, 721}, {897, 505}},  // rounded to whole pixels
        {0.1f, 0.5f, {1280, 720}, {640, 360}},
        {2.0f, 1.0f, {1280, 720}, {1280, 720}},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, {1280, 720}, {1280, 720}},
        {0.5f, 0.5f, {1, 1}, {1, 1}},
    };
    for (const Case& c : cases) {
        s.renderer->setRenderScale(c.asked);
        EXPECT_FLOAT_EQ(s.renderer->renderScale(), c.kept) << c.asked;
        EXPECT_EQ(s.renderer->sceneSize(c.window), c.scene) << c.asked << " of " << c.window.x << "x" << c.window.y;
    }
}

// A popup's dimming backdrop folded into the picture under the interface looks as it did
// when it was drawn over everything; anything else that covers the screen is drawn as given.
TEST(Renderer, AFullScreenBlackBackdropFoldsIntoWhatIsUnderItAndNothingElseDoes) {
    VELMORRA_NEEDS_GL(gl);
    Scene s;  // for the white texture and a target
    engine::render::QuadBatch batch;
    batch.setWhite(s.renderer->scene().textures().white());
    const glm::vec2 screen(kSize);
    struct Backdrop {
        glm::vec2 min, max;
        glm::vec4 colour;
        bool clipped;
    };
    struct Case {
        const char* name;
        std::vector<Backdrop> backdrops;
        float factor;  // what foldBackdrops() leaves for the picture under the batch
    };
    const Backdrop dim{{0, 0}, screen, {0, 0, 0, 0.6f}, false};
    const Case cases[] = {
        {"one backdrop", {dim}, 0.4f},
        {"two backdrops, one over the other", {{{-10, -10}, screen + 10.0f, {0, 0, 0, 0.5f}, false}, dim}, 0.2f},
        {"half the screen", {{{0, 0}, {160, 180}, {0, 0, 0, 0.6f}, false}}, 1.0f},
        {"dark blue", {{{0, 0}, screen, {0, 0, 0.2f, 0.6f}, false}}, 1.0f},
        {"under a clip", {{{0, 0}, screen, {0, 0, 0, 0.6f}, true}}, 1.0f},
        {"fully transparent", {{{0, 0}, screen, {0, 0, 0, 0.0f}, false}}, 1.0f},
    };
    auto draw = [&](const Case& c, bool fold, float& factor) {
        s.target->bind();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        batch.begin(kSize);
        batch.rect({0, 0}, screen, {0.5f, 0.6f, 0.7f, 1});    // stands for the scene
        batch.rect({20, 20}, {120, 160}, {1, 0.2f, 0, 0.8f});  // an element under the popup
        for (std::size_t i = 0; i < c.backdrops.size(); ++i) {
            const Backdrop& b = c.backdrops[i];
            batch.setClip(b.clipped ? std::optional<engine::render::ClipRect>({{0, 0}, screen}) : std::nullopt);
            batch.rect(b.min, b.max, b.colour);
            batch.setClip(std::nullopt);
            batch.rect({200.0f + 30.0f * float(i), 60}, {260.0f + 30.0f * float(i), 120}, {0, 0.3f, 1, 0.9f});  // on it
        }
        factor = fold ? batch.foldBackdrops() : 1.0f;
        batch.end();
        return engine::render::readPixels(kSize);
    };
    for (const Case& c : cases) {
        float unused = 0, factor = 0;
        const Pixels drawn = draw(c, false, unused);
        const Pixels folded = draw(c, true, factor);
        EXPECT_NEAR(factor, c.factor, 1e-6) << c.name;
        if (c.factor == 1.0f) {
            EXPECT_EQ(folded.rgba, drawn.rgba) << c.name << ": nothing to fold, the same picture";
            continue;
        }
        // Black (what the target holds under the batch) times the factor stays black, so the
        // picture must match as drawn, give or take rounding.
        int worst = 0;
        for (std::size_t i = 0; i < drawn.rgba.size(); ++i)
            worst = std::max(worst, std::abs(int(drawn.rgba[i]) - int(folded.rgba[i])));
        EXPECT_LE(worst, 2) << c.name;
        EXPECT_LT(brightness(folded.at(300, 10)), brightness(drawn.at(300, 10)) + 3) << c.name;
        EXPECT_LT(brightness(folded.at(300, 10)), 300) << c.name << ": the scene is darkened " << show(folded.at(300, 10));
    }
}

TEST(Renderer, APopupsBackdropOverAScaledSceneLooksAsAtFullScale) {
    VELMORRA_NEEDS_GL(gl);
    Scene s;
    s.camera({0, 0, -5});
    s.mesh("Box", engine::PrimitiveMesh::Box, {0, 0, 0}, {1, 1, 1},
           material({1, 0, 0, 1}, engine::MaterialShading::Unlit));
    Object& canvas = s.w.canvas("Canvas");
    Object& under = s.w.imageElement(canvas, "Under", {-600, 0}, {300, 300});
    under.getComponent<engine::Image>()->Colour = {0, 1, 0, 1};
    Object& back = s.w.imageElement(canvas, "Backdrop", {0, 0}, {1920, 1080});
    back.getComponent<engine::Image>()->Colour = {0, 0, 0, 0.6f};
    Object& over = s.w.imageElement(canvas, "Over", {600, 0}, {300, 300});
    over.getComponent<engine::Image>()->Colour = {0, 0, 1, 1};
    s.w.step();
    const Pixels full = s.draw();
    s.renderer->setRenderScale(0.5f);
    const Pixels half = s.draw();
    struct Point {
        const char* what;
        glm::ivec2 at;
        glm::u8vec4 colour;
    };
    const Point points[] = {
        {"the box under the backdrop", {160, 90}, {102, 0, 0, 255}},
        {"the element under the backdrop", {60, 90}, {0, 102, 0, 255}},
        {"the element over it", {260, 90}, {0, 0, 255, 255}},
    };
    for (const Point& p : points) {
        EXPECT_TRUE(near(full.at(p.at.x, p.at.y), p.colour, 3)) << p.what << " at full scale: " << show(full.at(p.at.x, p.at.y));
        EXPECT_TRUE(near(half.at(p.at.x, p.at.y), p.colour, 3)) << p.what << " at half scale: " << show(half.at(p.at.x, p.at.y));
    }
    // The sky, dimmed alike.
    EXPECT_TRUE(near(half.at(160, 170), full.at(160, 170), 3)) << show(half.at(160, 170)) << " " << show(full.at(160, 170));
}

// Below full scale the interface is kept in a picture of its own, laid over the stretched
// scene and drawn again only where a frame changes it: it must look as when drawn straight.
struct KeptInterface {
    Scene s;
    std::unique_ptr<engine::render::WindowRenderer> straight;  // the same world, drawn every frame
    Object* label = nullptr;
    Object* badge = nullptr;
    Object* bar = nullptr;

    KeptInterface() {
        s.camera({0, 0, -5});
        s.mesh("Box", engine::PrimitiveMesh::Box, {0, 0, 0}, {1, 1, 1},
               material({1, 0, 0, 1}, engine::MaterialShading::Unlit));
        Object& canvas = s.w.canvas("Canvas");
        Object& panel = s.w.imageElement(canvas, "Panel", {-500, 200}, {700, 400});
        panel.getComponent<engine::Image>()->Colour = {0.1f, 0.2f, 0.6f, 0.55f};
        label = &s.w.element(panel, "Label", {0, 0}, {650, 300});
        auto& text = label->addComponent<engine::Text>();
        text.setText("Find the keys");
        text.FontSize = 90;
        text.Colour = {1, 1, 0.6f, 0.9f};
        badge = &s.w.imageElement(canvas, "Badge", {600, -300}, {200, 200});
        badge->getComponent<engine::Image>()->Colour = {0, 1, 0.3f, 0.7f};
        bar = &s.w.imageElement(canvas, "Bar", {500, 380}, {600, 80});
        auto* fill = bar->getComponent<engine::Image>();
        fill->Colour = {1, 0.5f, 0, 1};
        fill->Fill = engine::FillMethod::Horizontal;
        fill->FillAmount = 0.5f;
        s.w.step();
        straight = std::make_unique<engine::render::WindowRenderer>(s.w.world);
        straight->setSize(kSize);
        straight->setInterfaceKept(false);
        for (auto* r : {s.renderer.get(), straight.get()}) r->setRenderScale(0.5f);
    }
    Pixels drawStraight() {
        s.target->bind();
        straight->drawFrame(s.w.world, kSize);
        return engine::render::readPixels(kSize);
    }
};

TEST(Renderer, AKeptInterfaceLooksAsWhenDrawnStraightAndAStillOneIsNotDrawnAgain) {
    VELMORRA_NEEDS_GL(gl);
    KeptInterface k;
    const Pixels straight = k.drawStraight();
    EXPECT_FALSE(k.straight->interfaceTargetSize());
    const Pixels kept = k.s.draw();
    EXPECT_EQ(k.s.renderer->interfaceTargetSize(), kSize);
    EXPECT_TRUE(k.s.renderer->interfaceRedrawn()) << "the first frame draws it";
    EXPECT_LE(worstDifference(kept, straight), 2);
    EXPECT_GT(engine::render::distinctColours(kept), 6u) << "the fixture shows scene, panel, text, badge and bar";

    k.s.w.step();
    const Pixels still = k.s.draw();
    EXPECT_FALSE(k.s.renderer->interfaceRedrawn()) << "nothing changed, the kept picture is laid over as it is";
    EXPECT_EQ(k.s.renderer->interfaceDrawCalls(), 0);
    EXPECT_EQ(still.rgba, kept.rgba);

    // A popup's dimming backdrop still dims the scene under it.
    Object& back = k.s.w.imageElement(*k.s.w.world.find("Canvas"), "Backdrop", {0, 0}, {1920, 1080});
    back.getComponent<engine::Image>()->Colour = {0, 0, 0, 0.6f};
    k.s.w.step();
    const Pixels dimmed = k.s.draw();
    EXPECT_LE(worstDifference(dimmed, k.drawStraight()), 2);
    EXPECT_LT(brightness(dimmed.at(160, 90)), brightness(kept.at(160, 90)) / 2) << show(dimmed.at(160, 90));
}

TEST(Renderer, AChangeInAKeptInterfaceShowsInTheNextFrameAndOnlyItsPlaceIsDrawnAgain) {
    VELMORRA_NEEDS_GL(gl);
    KeptInterface k;
    struct Change {
        const char* what;
        std::function<void(KeptInterface&)> apply;
        bool small;  // drawn again over less than a quarter of the window
    };
    const Change changes[] = {
        {"a label's text", [](KeptInterface& ui) { ui.label->getComponent<engine::Text>()->setText("Find the dog"); }, true},
        {"a label's colour", [](KeptInterface& ui) { ui.label->getComponent<engine::Text>()->Colour = {1, 0, 1, 1}; }, true},
        {"an image switched off", [](KeptInterface& ui) { ui.badge->getComponent<engine::Image>()->setEnabled(false); }, true},
        {"an image switched on again", [](KeptInterface& ui) { ui.badge->getComponent<engine::Image>()->setEnabled(true); }, true},
        {"an element hidden", [](KeptInterface& ui) { ui.bar->setActive(false); }, true},
        {"an element shown again", [](KeptInterface& ui) { ui.bar->setActive(true); }, true},
        {"a fill grown", [](KeptInterface& ui) { ui.bar->getComponent<engine::Image>()->FillAmount = 0.9f; }, true},
        {"an element moved across the screen",
         [](KeptInterface& ui) { ui.badge->getComponent<engine::RectTransform>()->setAnchoredPosition({-600, -300}); }, false},
    };
    k.s.draw();
    Pixels before = k.s.draw();
    ASSERT_FALSE(k.s.renderer->interfaceRedrawn());
    for (const Change& c : changes) {
        c.apply(k);
        k.s.w.step();
        const Pixels kept = k.s.draw();
        EXPECT_TRUE(k.s.renderer->interfaceRedrawn()) << c.what;
        EXPECT_NE(kept.rgba, before.rgba) << c.what << ": the change is on the screen";
        EXPECT_LE(worstDifference(kept, k.drawStraight()), 2) << c.what;
        const auto area = k.s.renderer->interfaceRedrawnArea();
        ASSERT_TRUE(area) << c.what;
        const glm::vec2 drawn = area->max - area->min;
        const float share = drawn.x * drawn.y / float(kSize.x * kSize.y);
        if (c.small) {
            EXPECT_LT(share, 0.25f) << c.what;
        }
        before = kept;
    }
}

// The kept picture is laid over the scene only in the cells it holds something in: every
// pixel the interface changes lies in them, they are a small part of the window for a small
// interface, and they follow an element that moves.
TEST(Renderer, AKeptInterfaceIsLaidOverOnlyWhereItHoldsSomething) {
    VELMORRA_NEEDS_GL(gl);
    KeptInterface k;
    auto inCover = [&](int x, int y) {
        for (const auto& r : k.s.renderer->interfaceCover())
            if (float(x) >= r.min.x && float(x) < r.max.x && float(y) >= r.min.y && float(y) < r.max.y) return true;
        return false;
    };
    auto coverShare = [&] {
        float area = 0.0f;
        for (const auto& r : k.s.renderer->interfaceCover()) area += (r.max.x - r.min.x) * (r.max.y - r.min.y);
        return area / float(kSize.x * kSize.y);
    };
    Object& canvas = *k.s.w.world.find("Canvas");
    auto sceneAlone = [&] {
        canvas.setActive(false);
        k.s.w.step();
        const Pixels alone = k.drawStraight();
        canvas.setActive(true);
        k.s.w.step();
        return alone;
    };
    // Pixels the interface changes that lie outside the cover.
    auto outside = [&](const Pixels& kept, const Pixels& alone) {
        int count = 0;
        for (int y = 0; y < kSize.y; ++y)
            for (int x = 0; x < kSize.x; ++x)
                if (!near(kept.at(x, y), alone.at(x, y), 2) && !inCover(x, y)) ++count;
        return count;
    };

    const Pixels alone = sceneAlone();
    const Pixels kept = k.s.draw();
    ASSERT_FALSE(k.s.renderer->interfaceCover().empty());
    EXPECT_EQ(outside(kept, alone), 0);
    EXPECT_LE(worstDifference(kept, k.drawStraight()), 2);
    EXPECT_GT(coverShare(), 0.05f);
    EXPECT_LT(coverShare(), 0.5f) << "a panel, a badge and a bar cover well under half the window";

    // The badge moves across the window: its old place is the scene alone again.
    const std::vector<engine::render::ClipRect> before = k.s.renderer->interfaceCover();
    k.badge->getComponent<engine::RectTransform>()->setAnchoredPosition({-600, -300});
    k.s.w.step();
    const Pixels moved = k.s.draw();
    EXPECT_EQ(outside(moved, sceneAlone()), 0);
    EXPECT_LE(worstDifference(moved, k.drawStraight()), 2);
    // The badge's middle: (260, 40) before, (60, 40) after.
    auto covers = [](const std::vector<engine::render::ClipRect>& rects, glm::vec2 p) {
        for (const auto& r : rects)
            if (p.x >= r.min.x && p.x < r.max.x && p.y >= r.min.y && p.y < r.max.y) return true;
        return false;
    };
    EXPECT_TRUE(covers(before, {260, 40}));
    EXPECT_FALSE(covers(before, {60, 40}));
    EXPECT_FALSE(inCover(260, 40)) << "where the badge was";
    EXPECT_TRUE(inCover(60, 40)) << "where it is now";

    // Drawn straight, nothing is laid over.
    k.s.renderer->setInterfaceKept(false);
    k.s.draw();
    EXPECT_TRUE(k.s.renderer->interfaceCover().empty());
}

TEST(Renderer, AtFullScaleOrWhenSwitchedOffTheInterfaceIsDrawnStraightEveryFrame) {
    VELMORRA_NEEDS_GL(gl);
    KeptInterface k;
    k.s.draw();
    ASSERT_TRUE(k.s.renderer->interfaceTargetSize());
    k.s.renderer->setRenderScale(1.0f);
    for (int frame = 0; frame < 2; ++frame) {
        k.s.draw();
        EXPECT_FALSE(k.s.renderer->interfaceTargetSize()) << frame << ": nothing is kept at scale 1";
        EXPECT_TRUE(k.s.renderer->interfaceRedrawn()) << frame;
        EXPECT_GT(k.s.renderer->interfaceDrawCalls(), 0) << frame;
    }
    k.s.renderer->setRenderScale(0.5f);
    k.s.renderer->setInterfaceKept(false);
    k.s.draw();
    const Pixels straight = k.s.draw();
    EXPECT_FALSE(k.s.renderer->interfaceTargetSize());
    EXPECT_TRUE(k.s.renderer->interfaceRedrawn());
    k.s.renderer->setInterfaceKept(true);
    EXPECT_LE(worstDifference(k.s.draw(), straight), 2);
    EXPECT_TRUE(k.s.renderer->interfaceTargetSize());
}

// --- The interface --------------------------------------------------------------

struct UiCase {
    const char* name;
    std::function<void(Scene&, Object& element)> setup;
    std::vector<std::pair<glm::vec2, bool>> points;  // fractions of the element; true: drawn in its colour
    glm::u8vec4 colour{255, 0, 0, 255};
};

class InterfaceLook : public ::testing::TestWithParam<UiCase> {};

TEST_P(InterfaceLook, DrawsWhatTheElementsStateSays) {
    VELMORRA_NEEDS_GL(gl);
    const UiCase& c = GetParam();
    Scene s;
    Object& canvas = s.w.canvas("Canvas");
    // 960 x 540 canvas units in the middle of a 1920 x 1080 layout: the middle half of the screen.
    Object& e = s.w.imageElement(canvas, "Element", {0, 0}, {960, 540});
    e.getComponent<engine::Image>()->Colour = {1, 0, 0, 1};
    c.setup(s, e);
    s.w.step();
    const Pixels p = s.draw();
    for (const auto& [fraction, drawn] : c.points) {
        const glm::ivec2 at(int(80 + fraction.x * 160), int(45 + fraction.y * 90));
        const glm::u8vec4 got = p.at(at.x, at.y);
        if (drawn) EXPECT_TRUE(near(got, c.colour, 4)) << c.name << " at " << at.x << "," << at.y << ": " << show(got);
        else EXPECT_TRUE(near(got, kEmpty, 4)) << c.name << " at " << at.x << "," << at.y << ": " << show(got);
    }
}

const std::vector<std::pair<glm::vec2, bool>> kCorners = {
    {{0.05f, 0.05f}, true}, {{0.95f, 0.95f}, true}, {{0.5f, 0.5f}, true}, {{-0.1f, 0.5f}, false}, {{1.1f, 0.5f}, false}};

INSTANTIATE_TEST_SUITE_P(
    Cases, InterfaceLook,
    ::testing::Values(
        UiCase{"scaled from the reference resolution", [](Scene&, Object&) {}, kCorners},
        UiCase{"disabled image", [](Scene&, Object& e) { e.getComponent<engine::Image>()->setEnabled(false); },
               {{{0.5f, 0.5f}, false}}},
        UiCase{"horizontal half fill from the left",
               [](Scene&, Object& e) {
                   auto* i = e.getComponent<engine::Image>();
                   i->Fill = engine::FillMethod::Horizontal;
                   i->FillAmount = 0.5f;
               },
               {{{0.25f, 0.5f}, true}, {{0.75f, 0.5f}, false}}},
        UiCase{"vertical quarter fill from the top",
               [](Scene&, Object& e) {
                   auto* i = e.getComponent<engine::Image>();
                   i->Fill = engine::FillMethod::Vertical;
                   i->FillOrigin = 1;
                   i->FillAmount = 0.25f;
               },
               {{{0.5f, 0.9f}, true}, {{0.5f, 0.6f}, false}, {{0.5f, 0.1f}, false}}},
        UiCase{"radial quarter fill from the bottom, clockwise",
               [](Scene&, Object& e) {
                   auto* i = e.getComponent<engine::Image>();
                   i->Fill = engine::FillMethod::Radial360;
                   i->FillAmount = 0.25f;
               },
               {{{0.25f, 0.25f}, true}, {{0.75f, 0.25f}, false}, {{0.25f, 0.75f}, false}, {{0.75f, 0.75f}, false}}},
        UiCase{"canvas group at half alpha",
               [](Scene& s, Object& e) { e.addComponent<engine::CanvasGroup>().Alpha = 0.5f; (void)s; },
               {{{0.5f, 0.5f}, true}},
               // Half of red over the dark screen.
               glm::u8vec4{138, 10, 13, 255}},
        UiCase{"a mask clips a child that reaches outside it",
               [](Scene& s, Object& e) {
                   e.addComponent<engine::RectMask>();
                   e.getComponent<engine::Image>()->Colour = {1, 0, 0, 1};
                   Object& child = s.w.imageElement(e, "Child", {480, 0}, {960, 540});
                   child.getComponent<engine::Image>()->Colour = {1, 0, 0, 1};
               },
               {{{0.9f, 0.5f}, true}, {{1.2f, 0.5f}, false}, {{1.4f, 0.5f}, false}}},
        UiCase{"a button that is not interactable is greyed",
               [](Scene&, Object& e) { e.addComponent<engine::Button>().Interactable = false; },
               {{{0.5f, 0.5f}, true}},
               // Red at half brightness and 0.65 alpha over the dark screen.
               glm::u8vec4{90, 7, 9, 255}},
        UiCase{"a held button is darker",
               [](Scene& s, Object& e) {
                   e.addComponent<engine::Button>();
                   s.w.input->beginTouch(1, {160, 90});
                   s.w.step(2);
               },
               {{{0.5f, 0.5f}, true}},
               glm::u8vec4{184, 0, 0, 255}}),
    [](const ::testing::TestParamInfo<UiCase>& testCase) {
        std::string n;
        for (const char* c = testCase.param.name; *c; ++c) n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return n;
    });

TEST(Renderer, TextIsDrawnInsideItsRectangleInTheLabelsColour) {
    VELMORRA_NEEDS_GL(gl);
    Scene s;
    Object& canvas = s.w.canvas("Canvas");
    Object& label = s.w.element(canvas, "Label", {0, 0}, {1200, 300});
    auto& text = label.addComponent<engine::Text>();
    text.setText("VELMORRA");
    text.FontSize = 120;
    text.Colour = {0, 1, 0, 1};
    s.w.step();
    const Pixels p = s.draw();
    int green = 0, outside = 0;
    for (int y = 0; y < kSize.y; ++y)
        for (int x = 0; x < kSize.x; ++x) {
            const glm::u8vec4 c = p.at(x, y);
            if (c.g > 120 && c.r < 80) {
                // The label's rectangle: 1200 x 300 units at 1/6 of a pixel each, centred.
                if (x >= 60 && x <= 260 && y >= 65 && y <= 115) ++green;
                else ++outside;
            }
        }
    EXPECT_GT(green, 150) << "the letters are missing";
    EXPECT_EQ(outside, 0);
    text.setText("");
    EXPECT_EQ(engine::render::distinctColours(s.draw()), 1u);
}

TEST(Renderer, TheFrameOverlayIsOffUntilToggledAndReportsTheFrame) {
    VELMORRA_NEEDS_GL(gl);
    Scene s;
    s.camera({0, 0, -5});
    s.mesh("Box", engine::PrimitiveMesh::Box, {0, 0, 0}, {1, 1, 1},
           material({1, 0, 0, 1}, engine::MaterialShading::Unlit));
    EXPECT_FALSE(s.renderer->overlayShown());
    const Pixels before = s.draw();
    s.renderer->frameStats().add(0.020);
    s.renderer->toggleOverlay();
    const Pixels after = s.draw();
    int changed = 0;
    for (int y = 120; y < kSize.y; ++y)
        for (int x = 0; x < 160; ++x) changed += before.at(x, y) != after.at(x, y);
    EXPECT_GT(changed, 500) << "the overlay should cover the top left corner";
    const auto lines = s.renderer->overlayLines(s.w.world);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("frame 20.0 ms"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("draw calls"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("objects " + std::to_string(s.w.world.objectCount())), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("triangles 12 "), std::string::npos) << lines[3];  // one box
    EXPECT_GE(s.renderer->sceneStats().drawCalls, 2);  // the sky and the box
    EXPECT_EQ(s.renderer->sceneStats().meshes, 1);
}

}  // namespace
