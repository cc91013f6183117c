// Shadows that fall only where something stands between the sun and the
// surface: no stripes of a shape shadowing itself (acne) on its lit side,
// and no dark seam along the edges of flat strips laid on the ground (roads,
// pavements). Each case renders the same scene with shadows on and off under
// a real GL context: where nothing can be in shadow, the two must agree.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Screenshot.h"
#include "engine/render/WindowRenderer.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/ModelRenderer.h"
#include "engine/scene3d/PrimitiveMesh.h"
#include "engine/ui/UiTestWorld.h"

using engine::Object;
using engine::render::Pixels;

namespace {

constexpr glm::ivec2 kSize{480, 270};

std::shared_ptr<engine::Material> material(engine::Colour colour, engine::MaterialShading shading) {
    auto m = std::make_shared<engine::Material>("test/material");
    m->setColour(colour);
    m->setShading(shading);
    return m;
}

int brightness(glm::u8vec4 c) { return int(c.r) + int(c.g) + int(c.b); }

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

    Pixels draw(bool shadows) {
        renderer->scene().setShadows(shadows);
        target->bind();
        renderer->drawFrame(w.world, kSize);
        return engine::render::readPixels(kSize);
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
    void sun(glm::vec3 euler) {
        Object& o = w.world.createObject("Sun");
        o.transform().setRotation(engine::Transform::eulerToQuat(euler));
        o.addComponent<engine::Light>();
    }
    void camera(glm::vec3 position, glm::vec3 euler) {
        Object& o = w.world.createObject("Camera");
        o.transform().setPosition(position);
        o.transform().setRotation(engine::Transform::eulerToQuat(euler));
        o.addComponent<engine::Camera>();
    }
};

// The pixels where `shape` shows: drawn once in pure magenta, unlit, over everything else.
std::vector<glm::ivec2> pixelsOf(Scene& s, engine::MeshRenderer& shape) {
    auto saved = shape.sharedMaterial();
    shape.setSharedMaterial(material({1, 0, 1, 1}, engine::MaterialShading::Unlit));
    const Pixels p = s.draw(false);
    shape.setSharedMaterial(saved);
    std::vector<glm::ivec2> out;
    for (int y = 0; y < kSize.y; ++y)
        for (int x = 0; x < kSize.x; ++x)
            if (p.at(x, y) == glm::u8vec4(255, 0, 255, 255)) out.push_back({x, y});
    return out;
}

// How many of the pixels are darker with shadows than without (beyond `tolerance` per channel sum).
int darkened(const Pixels& shadowed, const Pixels& flat, const std::vector<glm::ivec2>& where, int tolerance = 24) {
    int n = 0;
    for (glm::ivec2 at : where)
        if (brightness(shadowed.at(at.x, at.y)) + tolerance < brightness(flat.at(at.x, at.y))) ++n;
    return n;
}

struct AcneCase {
    const char* name;
    glm::vec3 sun;        // the light's rotation
    glm::vec3 cameraAt;   // relative to the capsule
    glm::vec3 cameraTurn;
};

class ShadowAcne : public ::testing::TestWithParam<AcneCase> {};

// A player-sized capsule alone on the ground: nothing can shadow it, so with shadows on
// not one of its pixels may come out darker than with shadows off.
TEST_P(ShadowAcne, ALoneCapsuleIsNeverInItsOwnShadow) {
    VELMORRA_NEEDS_GL(gl);
    const AcneCase& c = GetParam();
    Scene s;
    s.sun(c.sun);
    s.camera(glm::vec3(20, 0, 20) + c.cameraAt, c.cameraTurn);
    s.mesh("Ground", engine::PrimitiveMesh::Box, {0, -0.5f, 0}, {400, 1, 400},
           material({0.45f, 0.7f, 0.35f, 1}, engine::MaterialShading::Lit));
    Object& player = s.mesh("Player", engine::PrimitiveMesh::Capsule, {20, 0.9f, 20}, {0.8f, 0.9f, 0.8f},
                            material({0.23f, 0.44f, 0.85f, 1}, engine::MaterialShading::Lit));
    const auto where = pixelsOf(s, *player.getComponent<engine::MeshRenderer>());
    ASSERT_GT(where.size(), 500u) << "the capsule should fill a good part of the picture";
    const Pixels flat = s.draw(false);
    const Pixels shadowed = s.draw(true);
    const int dark = darkened(shadowed, flat, where);
    EXPECT_EQ(dark, 0) << dark << " of " << where.size() << " capsule pixels are in a shadow of their own";
    if (dark > 0) engine::render::writePng("shadow_acne_" + std::string(c.name) + ".png", shadowed);
}

INSTANTIATE_TEST_SUITE_P(
    Render, ShadowAcne,
    ::testing::Values(
        // The town's sun, seen from behind the player as the follow camera does, both ways round.
        AcneCase{"TownSunFromBehind", {50, -30, 0}, {-2.5f, 2.2f, -2.5f}, {25, 45, 0}},
        AcneCase{"TownSunFacingIt", {50, -30, 0}, {2.5f, 2.2f, 2.5f}, {25, 225, 0}},
        AcneCase{"TownSunFromTheSide", {50, -30, 0}, {3.5f, 1.6f, 0.0f}, {15, 270, 0}},
        // A low evening sun grazing the capsule's sides.
        AcneCase{"LowSun", {12, 60, 0}, {-3.0f, 1.8f, 0.0f}, {15, 90, 0}},
        // A high noon sun.
        AcneCase{"HighSun", {85, 0, 0}, {0.0f, 2.5f, -3.5f}, {25, 0, 0}},
        // Far off: the capsule small on the screen, drawn and shadowed with coarse cuts.
        AcneCase{"FarAway", {50, -30, 0}, {-7.0f, 3.0f, -7.0f}, {14, 45, 0}}),
    uitest::CaseName());

struct SeamCase {
    const char* name;
    glm::vec3 sun;
    glm::vec3 cameraAt;
    glm::vec3 cameraTurn;
};

class RoadSeams : public ::testing::TestWithParam<SeamCase> {};

// Roads are strips 2 cm thick on the ground, crossing each other. Nothing stands over
// them, so the ground beside their edges and the roads themselves must look the same
// with shadows on and off.
TEST_P(RoadSeams, FlatStripsOnTheGroundCastNoSeam) {
    VELMORRA_NEEDS_GL(gl);
    const SeamCase& c = GetParam();
    Scene s;
    s.sun(c.sun);
    s.camera(c.cameraAt, c.cameraTurn);
    Object& ground = s.mesh("Ground", engine::PrimitiveMesh::Box, {0, -0.5f, 0}, {400, 1, 400},
                            material({0.45f, 0.7f, 0.35f, 1}, engine::MaterialShading::Lit));
    auto road = material({0.33f, 0.34f, 0.38f, 1}, engine::MaterialShading::Lit);
    Object& ns = s.mesh("Street NS", engine::PrimitiveMesh::Box, {0, 0.01f, 0}, {8, 0.02f, 240}, road);
    Object& ew = s.mesh("Street EW", engine::PrimitiveMesh::Box, {0, 0.015f, 0}, {240, 0.02f, 8}, road);
    auto where = pixelsOf(s, *ground.getComponent<engine::MeshRenderer>());
    for (Object* strip : {&ns, &ew}) {
        const auto more = pixelsOf(s, *strip->getComponent<engine::MeshRenderer>());
        where.insert(where.end(), more.begin(), more.end());
    }
    ASSERT_GT(where.size(), 10000u);
    const Pixels flat = s.draw(false);
    const Pixels shadowed = s.draw(true);
    const int dark = darkened(shadowed, flat, where, 18);
    EXPECT_EQ(dark, 0) << dark << " pixels of ground and road are darkened where nothing stands";
    if (dark > 0) engine::render::writePng("road_seam_" + std::string(c.name) + ".png", shadowed);
}

INSTANTIATE_TEST_SUITE_P(
    Render, RoadSeams,
    ::testing::Values(SeamCase{"AlongTheStreet", {50, -30, 0}, {-2.0f, 2.2f, -12.0f}, {20, 10, 0}},
                      SeamCase{"AtTheCrossing", {50, -30, 0}, {-8.0f, 2.5f, -8.0f}, {25, 45, 0}},
                      SeamCase{"LowSunAcross", {15, 100, 0}, {-10.0f, 2.0f, 3.0f}, {15, 80, 0}}),
    uitest::CaseName());

}  // namespace

// The shipped gameplay scene, in the levels where the stripes were seen: the player's
// model must show in its own colour over the whole of its outline. Another model left
// shown in the same place fights it for the pixels (and for the shadow map).
#include "engine/settings/SettingsStore.h"
#include "game/core/GameManager.h"
#include "game/player/PlayerAnimationC.h"

namespace {

struct LevelLook {
    const char* name;
    int mode, level;
};

class PlayerModelLook : public ::testing::TestWithParam<LevelLook> {};

TEST_P(PlayerModelLook, TheModelInUseShowsAloneOverItsWholeOutline) {
    VELMORRA_NEEDS_GL(gl);
    Scene s;
    s.w.world.settings().setInt("CurrentMode", GetParam().mode);
    s.w.world.settings().setInt("Level", GetParam().level);
    ASSERT_TRUE(s.w.world.loadSceneNow("MainScene"));
    s.w.step(3);
    s.w.world.findByPath("PopupCanvas")->setActive(false);
    s.w.step(30);
    auto* animation = s.w.world.findByPath("Player")->getComponent<game::PlayerAnimationC>();
    ASSERT_TRUE(animation && animation->mainModel);
    engine::Object& model = *animation->mainModel;
    auto* renderer = model.getComponent<engine::ModelRenderer>();
    ASSERT_TRUE(renderer && renderer->model()) << "the player's look is a model";
    renderer->setMaterialOverride(material({1, 0, 1, 1}, engine::MaterialShading::Unlit));
    const Pixels with = s.draw(true);
    model.setActive(false);
    const Pixels without = s.draw(true);
    model.setActive(true);
    int outline = 0, foreign = 0;
    for (int y = 0; y < kSize.y; ++y) {
        for (int x = 0; x < kSize.x; ++x) {
            if (with.at(x, y) == without.at(x, y)) continue;
            ++outline;
            if (with.at(x, y) != glm::u8vec4(255, 0, 255, 255)) ++foreign;
        }
    }
    ASSERT_GT(outline, 300) << "the player should be in view";
    // A few pixels along the rim blend into their neighbours.
    EXPECT_LT(foreign, outline / 50) << foreign << " of " << outline << " pixels inside the outline show something else";
}

INSTANTIATE_TEST_SUITE_P(Render, PlayerModelLook,
                         ::testing::Values(LevelLook{"PoliceInUniform", 0, 2}, LevelLook{"PoliceInPlainClothes", 0, 1},
                                           LevelLook{"NightPatrol", 0, 13}, LevelLook{"Family", 1, 3}),
                         uitest::CaseName());

}  // namespace
