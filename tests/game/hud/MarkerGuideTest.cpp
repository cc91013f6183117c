// The way to the next marker: the edge pointer shows while the nearest
// glowing marker is off screen, at the screen's edge on its side, and hides
// when it comes into sight, when none glows and under other cameras; the
// minimap keeps a goal icon on the same marker, on the map's rim when it is
// far; in the gameplay scene both are wired and a marker that asks for a
// footprint trail gets prints on the ground leading to it.

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/AssetRegistry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/kits/MinimapController.h"
#include "engine/kits/MinimapMarker.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestWorld.h"  // tests/engine/ui
#include "game/hud/MarkerPointer.h"
#include "game/hud/MinimapGoal.h"
#include "game/hud/NextMarker.h"
#include "game/player/FootPrint_Instan.h"
#include "game/player/FootStepController.h"

using namespace uitest;
using engine::Object;
using game::MarkerPointer;

namespace {

// A camera 2 m up at the origin looking north (+Z), the player under it, a
// 1280 x 720 screen (canvas 1920 x 1080: the pointer's rectangle reaches
// 960 - 110 = 850 units either side and 540 - 110 = 430 up and down).
struct Guide {
    UiWorld w;
    Object* player;
    Object* camera;
    MarkerPointer* pointer;
    Object* pointerVisual;
    engine::Text* distance;
    engine::MinimapController* minimap;
    game::MinimapGoal* goal;

    Guide() {
        camera = &w.world.createObject("MainCamera");
        camera->transform().setPosition({0, 2, 0});
        auto& cam = camera->addComponent<engine::Camera>();
        cam.Depth = 1;
        player = &w.world.createObject("Player");

        Object& canvas = w.canvas("GameCanvas");
        Object& panel = w.imageElement(canvas, "MiniMap", {-700, 300}, {300, 300});
        Object& map = w.imageElement(panel, "Map", {0, 0}, {800, 800});
        minimap = &panel.addComponent<engine::MinimapController>();
        minimap->Map = map.getComponent<engine::RectTransform>();
        minimap->Rotate = false;
        minimap->setTarget(player->ref());
        goal = &panel.addComponent<game::MinimapGoal>();
        goal->Icon = engine::SpriteAsset{"ui/icon_goal"};
        goal->IconSize = {40, 40};

        Object& guide = w.element(canvas, "MarkerPointer", {0, 0}, {0, 0});
        pointerVisual = &w.element(guide, "Pointer", {0, 0}, {120, 120});
        Object& arrow = w.imageElement(*pointerVisual, "Arrow", {0, 0}, {110, 110});
        Object& label = w.element(*pointerVisual, "Distance", {0, -78}, {200, 44});
        distance = &label.addComponent<engine::Text>();
        pointer = &guide.addComponent<MarkerPointer>();
        pointer->Pointer = pointerVisual->getComponent<engine::RectTransform>();
        pointer->Arrow = arrow.getComponent<engine::RectTransform>();
        pointer->Distance = distance;
        pointer->Follow = minimap;
        pointer->Cameras = {engine::Ref<engine::Camera>(&cam)};
        pointer->Margin = 110;
        w.step();
    }

    Object& marker(const std::string& name, glm::vec3 at) {
        Object& o = w.world.createObject(name);
        o.transform().setPosition(at);
        o.addComponent<engine::ParticleSystem>().Look = engine::ParticleLook::Marker;
        return o;
    }
};

TEST(NextMarker, IsTheNearestGlowingMarkerOnTheGround) {
    Guide g;
    EXPECT_EQ(game::nextMarker(g.w.world, {0, 0, 0}), nullptr) << "none glows";
    Object& near = g.marker("Near", {0, 30, 10});  // high up, but near on the ground
    Object& far = g.marker("Far", {0, 0, 20});
    Object& sparks = g.w.world.createObject("Sparks");
    sparks.addComponent<engine::ParticleSystem>();  // sparks are no marker
    g.w.step();
    EXPECT_EQ(game::nextMarker(g.w.world, {0, 0, 0}), &near);
    EXPECT_EQ(game::nextMarker(g.w.world, {0, 0, 19}), &far);
    near.getComponent<engine::ParticleSystem>()->stop();  // reached: it stops glowing
    EXPECT_EQ(game::nextMarker(g.w.world, {0, 0, 0}), &far);
    far.setActive(false);
    EXPECT_EQ(game::nextMarker(g.w.world, {0, 0, 0}), nullptr);
}

struct EdgeCase {
    const char* name;
    glm::vec2 offset;
    glm::vec2 point;
    float degrees;
};

class PointerEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(PointerEdge, LiesOnTheBorderOnTheLineTowardsTheMarker) {
    const EdgeCase& c = GetParam();
    const MarkerPointer::Edge e = MarkerPointer::edgePlace(c.offset, {850, 430});
    expectNear(e.point, c.point, 1e-2f, "the place");
    EXPECT_NEAR(e.degrees, c.degrees, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(
    Hud, PointerEdge,
    ::testing::Values(EdgeCase{"Right", {3000, 0}, {850, 0}, 0}, EdgeCase{"Left", {-10, 0}, {-850, 0}, 180},
                      EdgeCase{"Up", {0, 5}, {0, 430}, 90}, EdgeCase{"Down", {0, -900}, {0, -430}, -90},
                      EdgeCase{"ShallowRightMeetsTheSide", {1700, 430}, {850, 215}, 14.1993f},
                      EdgeCase{"SteepLeftMeetsTheTop", {-430, 860}, {-215, 430}, 116.5651f},
                      EdgeCase{"NowhereAtAllPointsDown", {0, 0}, {0, -430}, -90}),
    CaseName());

struct WayCase {
    const char* name;
    glm::vec3 at;        // the marker, world
    bool shown;
    glm::vec2 way;       // roughly where the pointer points (screen, y up)
};

class PointerWay : public ::testing::TestWithParam<WayCase> {};

TEST_P(PointerWay, ShowsOnlyOffScreenAndPointsTheWay) {
    const WayCase& c = GetParam();
    Guide g;
    Object& m = g.marker("Marker", c.at);
    g.w.step();
    EXPECT_EQ(g.pointer->shown(), c.shown);
    EXPECT_EQ(g.pointerVisual->activeSelf(), c.shown);
    if (!c.shown) {
        EXPECT_EQ(g.pointer->pointedAt(), nullptr);
        return;
    }
    EXPECT_EQ(g.pointer->pointedAt(), &m);
    const glm::vec2 place = g.pointer->place();
    EXPECT_TRUE(std::abs(std::abs(place.x) - 850) < 0.5f || std::abs(std::abs(place.y) - 430) < 0.5f)
        << "on the border: " << place.x << ", " << place.y;
    const glm::vec2 pointing(std::cos(glm::radians(g.pointer->turn())), std::sin(glm::radians(g.pointer->turn())));
    EXPECT_GT(glm::dot(pointing, glm::normalize(c.way)), 0.9f) << "turned " << g.pointer->turn();
    EXPECT_GT(glm::dot(glm::normalize(place), glm::normalize(c.way)), 0.9f) << "placed on its side";
    // The arrow image itself is turned that way; the distance reads on the ground from the player.
    const glm::vec3 arrowRight = g.pointer->Arrow->transform().rotation() * glm::vec3(1, 0, 0);
    EXPECT_GT(glm::dot(glm::vec2(arrowRight), pointing), 0.999f);
    EXPECT_EQ(g.distance->text(), std::to_string(int(std::lround(glm::length(glm::vec2(c.at.x, c.at.z))))) + " m");
    const glm::vec2 label = g.distance->getComponent<engine::RectTransform>()->AnchoredPosition;
    EXPECT_NEAR(glm::length(label), g.pointer->LabelGap, 1e-3f);
    EXPECT_LT(glm::dot(glm::normalize(label), pointing), -0.999f) << "the label on the side towards the centre";
}

INSTANTIATE_TEST_SUITE_P(
    Hud, PointerWay,
    ::testing::Values(WayCase{"AheadInSight", {3, 0, 20}, false, {}},
                      WayCase{"FarRight", {60, 0, 10}, true, {1, 0}},
                      WayCase{"FarLeft", {-60, 0, 10}, true, {-1, 0}},
                      WayCase{"HighAboveAhead", {0, 40, 8}, true, {0, 1}},
                      WayCase{"BehindIsDown", {0, 0, -20}, true, {0, -1}},
                      WayCase{"BehindOnTheLeftIsLeft", {-30, 0, -20}, true, {-1, -0.02f}},
                      WayCase{"BesideOnTheRightIsRight", {12, 0, 0}, true, {1, -0.05f}}),
    CaseName());

TEST(MarkerPointer, FollowsTheMarkerOnAndHidesWhenNoneGlowsOrAnotherCameraDraws) {
    Guide g;
    Object& first = g.marker("First", {40, 0, 0});
    Object& second = g.marker("Second", {-80, 0, 0});
    g.w.step();
    EXPECT_EQ(g.pointer->pointedAt(), &first) << "the nearer to the player";
    EXPECT_GT(g.pointer->place().x, 0.0f);

    g.player->transform().setPosition({-70, 0, 0});  // nearer the other now (the camera stays)
    g.w.step();
    EXPECT_EQ(g.pointer->pointedAt(), &second);
    EXPECT_LT(g.pointer->place().x, 0.0f);
    EXPECT_EQ(g.distance->text(), "10 m");

    Object& cutscene = g.w.world.createObject("CutSceneCamera");
    cutscene.addComponent<engine::Camera>().Depth = 2;
    g.w.step();
    EXPECT_FALSE(g.pointer->shown()) << "a cutscene camera draws";
    cutscene.setActive(false);
    g.w.step();
    EXPECT_TRUE(g.pointer->shown()) << "back in play";

    second.getComponent<engine::ParticleSystem>()->stop();
    g.w.step();
    EXPECT_EQ(g.pointer->pointedAt(), &first) << "reached: on to the one still glowing";
    first.setActive(false);
    g.w.step();
    EXPECT_FALSE(g.pointer->shown()) << "none glows";
    EXPECT_FALSE(g.pointerVisual->activeSelf());
}

TEST(MinimapGoal, PinsTheNextMarkerOnTheMapAndMovesOnWhenItIsReached) {
    Guide g;
    g.w.step();
    EXPECT_EQ(g.goal->goal(), nullptr);
    Object& first = g.marker("First", {0, 0, 30});    // 60 units north on the map: inside it
    Object& second = g.marker("Second", {400, 0, 0});  // far east: beyond its rim
    g.w.step();
    ASSERT_EQ(g.goal->goal(), &first);
    auto* pin = first.getComponent<engine::MinimapMarker>();
    ASSERT_NE(pin, nullptr);
    Object* icon = g.minimap->iconOf(*pin);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->activeInHierarchy()) << "on the map the same frame";
    EXPECT_EQ(icon->getComponent<engine::Image>()->sprite().path, "ui/icon_goal");
    expectNear(icon->getComponent<engine::RectTransform>()->AnchoredPosition, {0, 60}, 1e-3f, "the pin");

    first.getComponent<engine::ParticleSystem>()->stop();
    g.w.step(2);
    ASSERT_EQ(g.goal->goal(), &second);
    EXPECT_EQ(first.getComponent<engine::MinimapMarker>(), nullptr) << "the old pin is taken off";
    auto* farPin = second.getComponent<engine::MinimapMarker>();
    ASSERT_NE(farPin, nullptr);
    ASSERT_NE(g.minimap->iconOf(*farPin), nullptr);
    expectNear(g.minimap->iconOf(*farPin)->getComponent<engine::RectTransform>()->AnchoredPosition, {130, 0}, 1e-3f,
               "the far pin waits on the rim");

    second.setActive(false);
    g.w.step(2);
    EXPECT_EQ(g.goal->goal(), nullptr);
    EXPECT_EQ(second.getComponent<engine::MinimapMarker>(), nullptr);
}

// The gameplay scene with a guided level whose first marker lies behind her
// (tests/fixtures/hud): the pointer and the minimap pin are wired to the
// scene's cameras and minimap and show that marker, and the marker's trail,
// from the level controller's template, lays prints on the ground from where
// she stands towards it.
TEST(GuideInPlay, TheGameplaySceneGuidesToTheNextMarkerAndLaysATrail) {
    engine::World world;
    world.assets().addRootFront(std::string(VELMORRA_TEST_FIXTURES) + "/hud");
    auto input = std::make_shared<engine::ScriptedInput>();
    world.addInputSource(input);
    world.settings().setInt("CurrentMode", 0);
    world.settings().setInt("Level", 0);
    ASSERT_TRUE(world.loadSceneNow("MainScene"));
    world.step(kFrame);
    Object* player = world.findByPath("Player");
    ASSERT_NE(player, nullptr);
    const glm::vec3 start = player->transform().position();
    input->setKey("Return", true);
    world.step(kFrame);
    input->setKey("Return", false);
    for (int i = 0; i < 30; ++i) world.step(kFrame);

    Object* behind = world.findByPath("Levels/Police Level 0/Behind");
    ASSERT_NE(behind, nullptr);
    EXPECT_EQ(game::nextMarker(world, player->transform().position()), behind);
    auto* pin = world.findByPath("GameCanvas/MiniMap")->getComponent<game::MinimapGoal>();
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->goal(), behind);
    auto* pointer = world.findByPath("GameCanvas/MarkerPointer")->getComponent<MarkerPointer>();
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->Cameras.size(), 2u);
    EXPECT_TRUE(pointer->shown()) << "the marker is behind her";
    EXPECT_EQ(pointer->pointedAt(), behind);
    EXPECT_LT(pointer->place().y, 0.0f) << "behind: towards the bottom";
    EXPECT_EQ(pointer->Distance->text(), "16 m");

    for (int i = 0; i < 120; ++i) world.step(kFrame);
    game::FootPrint_Instan* trail = nullptr;
    for (engine::Transform* child : behind->transform().children())
        if (auto* t = child->object().getComponent<game::FootPrint_Instan>()) trail = t;
    ASSERT_NE(trail, nullptr) << "the level controller names the trail's template";
    EXPECT_GE(trail->printsLaid(), 4);
    int onTheGround = 0;
    float nearestToHer = 1e9f;
    for (engine::Transform* child : trail->transform().children()) {
        if (child->object().name() != "FootPrint(Clone)") continue;
        const glm::vec3 at = child->position();
        onTheGround += std::abs(at.y - start.y) < 0.15f;
        nearestToHer = std::min(nearestToHer, glm::length(glm::vec2(at.x - start.x, at.z - start.z)));
    }
    EXPECT_EQ(onTheGround, trail->printsLaid()) << "every print lies on the ground";
    EXPECT_LT(nearestToHer, 2.0f) << "the trail starts where she stands";
}


// Family level 0, the busiest scene: behind the instruction box the minimap waits off the
// screen's left edge, and neither its map nor its icons are placed or laid out until the box's
// OK slides it in.
TEST(GuideInPlay, TheMinimapWaitingOffScreenIsNotPlacedUntilItSlidesIn) {
    engine::World world;
    auto input = std::make_shared<engine::ScriptedInput>();
    world.addInputSource(input);
    world.settings().setInt("CurrentMode", 1);
    world.settings().setInt("Level", 0);
    ASSERT_TRUE(world.loadSceneNow("MainScene"));
    for (int i = 0; i < 10; ++i) world.step(kFrame);
    Object* panel = world.findByPath("GameCanvas/MiniMap");
    Object* map = world.findByPath("GameCanvas/MiniMap/Map");
    ASSERT_TRUE(panel && map);
    auto* minimap = panel->getComponent<engine::MinimapController>();
    auto* mapRect = map->getComponent<engine::RectTransform>();
    const auto icons = [&] {
        int n = 0;
        for (engine::Transform* child : panel->transform().children())
            n += child->object().name().rfind("Minimap icon: ", 0) == 0;
        return n;
    };
    ASSERT_TRUE(world.findByPath("PopupCanvas/InfoBox")->activeInHierarchy());
    EXPECT_FALSE(minimap->inSight());
    EXPECT_EQ(mapRect->lastRect().size(), glm::vec2(0.0f)) << "nothing below the minimap's mask is laid out";
    EXPECT_EQ(mapRect->anchoredPosition(), glm::vec2(0.0f)) << "the map is not placed";
    EXPECT_EQ(icons(), 0);

    input->setKey("Return", true);
    world.step(kFrame);
    input->setKey("Return", false);
    for (int i = 0; i < 40; ++i) world.step(kFrame);  // the slide takes half a second
    EXPECT_TRUE(minimap->inSight());
    EXPECT_EQ(mapRect->lastRect().size(), glm::vec2(800.0f));
    EXPECT_NE(mapRect->anchoredPosition(), glm::vec2(0.0f));
    EXPECT_GE(icons(), 1) << "the next marker's pin";
    Object* player = world.findByPath("Player");
    const glm::vec2 centre = engine::ui::lastRectOf(*panel).centre();
    const glm::vec2 her = minimap->panelPoint(player->transform().position());
    EXPECT_NEAR(glm::distance(her, centre), 0.0f, 1e-3f) << "her place is the map's middle";
}

}  // namespace
