// The minimap: the map follows and turns with its target, and the markers'
// icons sit where their objects are and show only while the marker is on.

#include <gtest/gtest.h>

#include "engine/kits/MinimapController.h"
#include "engine/kits/MinimapMarker.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/UiTestWorld.h"  // tests/engine/ui

using namespace uitest;
using engine::MinimapController;
using engine::MinimapMarker;
using engine::Object;

namespace {

struct Minimap {
    UiWorld w;
    Object* panel;
    Object* map;
    Object* player;
    Object* thief;
    MinimapController* controller;
    MinimapMarker* marker;

    explicit Minimap(glm::vec2 at = {-700, 300}) {
        Object& canvas = w.canvas("Canvas");
        panel = &w.imageElement(canvas, "MiniMap", at, {300, 300});
        panel->addComponent<engine::RectMask>();
        map = &w.imageElement(*panel, "Map", {0, 0}, {2000, 2000});
        controller = &panel->addComponent<MinimapController>();
        controller->Map = map->getComponent<engine::RectTransform>();
        controller->UnitsPerMetre = 2.0f;
        controller->WorldOrigin = {-50, 40};
        player = &w.world.createObject("Player");
        player->transform().setPosition({10, 0, 20});
        controller->setTarget(player->ref());
        thief = &w.world.createObject("Thief");
        marker = &thief->addComponent<MinimapMarker>();
        marker->IconSize = {30, 30};
        w.step();
    }
    void face(float yawDegrees) { player->transform().setRotation(engine::Transform::eulerToQuat({0, yawDegrees, 0})); }
    Object* icon() { return controller->iconOf(*marker); }
};

struct HeadingCase {
    const char* name;
    bool rotate;
    float yaw;           // the player's heading, degrees from +Z towards +X
    glm::vec3 offset;    // the thief's place relative to the player, world units
    glm::vec2 expected;  // its icon relative to the panel's centre, canvas units
};

class MinimapHeading : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(MinimapHeading, PutsTheTargetInTheMiddleAndItsHeadingUp) {
    const HeadingCase& c = GetParam();
    Minimap m;
    m.controller->Rotate = c.rotate;
    m.face(c.yaw);
    m.thief->transform().setPosition(m.player->transform().position() + c.offset);
    m.w.step();
    expectNear(m.controller->panelPoint(m.player->transform().position()), {0, 0}, 1e-3f, "the target");
    expectNear(m.controller->panelPoint(m.thief->transform().position()), c.expected, 1e-3f, "the thief");
    ASSERT_NE(m.icon(), nullptr);
    expectNear(m.icon()->getComponent<engine::RectTransform>()->AnchoredPosition, c.expected, 1e-3f, "its icon");
    expectNear(m.w.centre(*m.icon()), m.w.centre(*m.panel) + c.expected * (2.0f / 3.0f), 1e-2f, "its icon on screen");
    // The map image moves with it: the target's spot on the map lies under the panel's centre.
    const glm::vec2 onMap = (glm::vec2(10, 20) - m.controller->WorldOrigin) * m.controller->UnitsPerMetre;
    expectNear(glm::vec2(m.map->transform().transformPoint(glm::vec3(onMap, 0))), m.w.centre(*m.panel), 1e-2f,
               "the target's spot on the map");
}

INSTANTIATE_TEST_SUITE_P(
    Ui, MinimapHeading,
    ::testing::Values(HeadingCase{"NorthUpAhead", true, 0, {0, 0, 10}, {0, 20}},
                      HeadingCase{"FacingEastAheadIsUp", true, 90, {10, 0, 0}, {0, 20}},
                      HeadingCase{"FacingEastNorthIsLeft", true, 90, {0, 0, 10}, {-20, 0}},
                      HeadingCase{"FacingSouthEastIsLeft", true, 180, {10, 0, 0}, {-20, 0}},
                      HeadingCase{"WithoutTurningNorthStaysUp", false, 90, {0, 0, 10}, {0, 20}},
                      HeadingCase{"WithoutTurningEastIsRight", false, 90, {5, 0, 0}, {10, 0}}),
    CaseName());

// A panel waiting beside the screen (the gameplay scene's slides in when the instruction box
// closes) costs nothing: the controller does not place its map and icons, and what its mask
// hides is not laid out, until some of it shows. The 1280 x 720 screen shows 1920 x 1080 canvas
// units, so the 300-wide panel is 200 pixels wide and the screen's edge is 960 units out.
TEST(Minimap, APanelOffScreenIsNeitherPlacedNorLaidOutUntilItComesNear) {
    struct Case {
        const char* name;
        float x;        // the panel's centre, canvas units from the screen's centre
        bool placed;    // the controller placed the map and made the thief's icon
        bool laidOut;   // the map below the mask has its rectangle (placing it lays it out)
    };
    const Case cases[] = {{"in view", -700.0f, true, true},
                          {"a sliver in view at the edge", -1100.0f, true, true},
                          {"just off the edge", -1200.0f, false, false},
                          {"far off the edge", -1500.0f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Minimap m({c.x, 300.0f});
        m.w.step();
        auto* map = m.map->getComponent<engine::RectTransform>();
        EXPECT_EQ(m.icon() != nullptr, c.placed);
        EXPECT_EQ(map->anchoredPosition() != glm::vec2(0.0f), c.placed) << "the map moved to the player's place";
        EXPECT_EQ(map->lastRect().size(), c.laidOut ? glm::vec2(2000.0f) : glm::vec2(0.0f));

        // Slid into view, it is all there in the same frame.
        m.panel->getComponent<engine::RectTransform>()->setAnchoredPosition({-700.0f, 300.0f});
        m.w.step();
        ASSERT_NE(m.icon(), nullptr);
        EXPECT_EQ(map->lastRect().size(), glm::vec2(2000.0f));
        const glm::vec2 centre = engine::ui::lastRectOf(*m.panel).centre();
        expectNear(m.controller->panelPoint(m.player->transform().position()), centre, 1e-3f, "player at the centre");
    }
}

// Without a mask an element's children may reach past it, so an off-screen parent is laid out as ever.
TEST(Minimap, OnlyAMaskHidesWhatIsBelowIt) {
    for (const bool masked : {true, false}) {
        SCOPED_TRACE(masked ? "masked" : "no mask");
        UiWorld w;
        Object& canvas = w.canvas("Canvas");
        Object& holder = w.element(canvas, "Holder", {-1500, 0}, {300, 300});
        if (masked) holder.addComponent<engine::RectMask>();
        Object& inside = w.element(holder, "Inside", {1500, 0}, {100, 100});
        w.step();
        EXPECT_EQ(inside.getComponent<engine::RectTransform>()->lastRect().size(),
                  masked ? glm::vec2(0.0f) : glm::vec2(100.0f));
        // A query lays its chain out whatever the mask.
        const auto seen = w.ui().screenRect(inside);
        ASSERT_TRUE(seen);
        expectNear(seen->centre(), glm::vec2(640, 360), 0.01f, "the child's own place");
    }
}

TEST(Minimap, IconsShowOnlyWhileTheMarkerIsOn) {
    Minimap m;
    ASSERT_NE(m.icon(), nullptr);
    EXPECT_TRUE(m.icon()->activeInHierarchy());
    EXPECT_FALSE(m.icon()->getComponent<engine::Image>()->PointerTarget);

    const std::vector<std::pair<const char*, std::function<void(bool)>>> switches = {
        {"its active flag", [&](bool on) { m.marker->setActive(on); }},
        {"its component", [&](bool on) { m.marker->setEnabled(on); }},
        {"its object", [&](bool on) { m.thief->setActive(on); }},
    };
    for (const auto& [what, flip] : switches) {
        flip(false);
        m.w.step();
        EXPECT_FALSE(m.icon()->activeSelf()) << "switched off through " << what;
        flip(true);
        m.w.step();
        EXPECT_TRUE(m.icon()->activeSelf()) << "switched on through " << what;
    }
}

TEST(Minimap, AMarkerEnabledLaterGetsItsIconThen) {
    Minimap m;
    Object& car = m.w.world.createObject("Car");
    auto& carMarker = car.addComponent<MinimapMarker>();
    carMarker.setEnabled(false);  // an AI car joins the chase later
    m.w.step();
    EXPECT_EQ(m.controller->iconOf(carMarker), nullptr);
    carMarker.setEnabled(true);
    m.w.step();
    ASSERT_NE(m.controller->iconOf(carMarker), nullptr);
    EXPECT_EQ(m.controller->iconOf(carMarker)->name(), "Minimap icon: Car");
}

TEST(Minimap, TheIconOfADestroyedMarkerGoesWithIt) {
    Minimap m;
    ASSERT_NE(m.icon(), nullptr);
    const engine::ObjectRef icon = m.icon()->ref();
    m.w.world.destroy(*m.thief);
    m.w.step(2);
    EXPECT_FALSE(icon) << "the icon object is destroyed";
}

struct RimCase {
    const char* name;
    glm::vec3 offset;    // the thief's place relative to the player (north up), world units
    glm::vec2 expected;  // its icon relative to the panel's centre, canvas units
};

class MinimapRim : public ::testing::TestWithParam<RimCase> {};

// The panel is 300 units across and the icon 30: a kept icon's centre stays within 135 of the middle.
TEST_P(MinimapRim, AKeptMarkerBeyondTheMapWaitsOnItsRimInItsDirection) {
    const RimCase& c = GetParam();
    Minimap m;
    m.controller->Rotate = false;
    m.marker->KeepInView = true;
    m.thief->transform().setPosition(m.player->transform().position() + c.offset);
    m.w.step();
    ASSERT_NE(m.icon(), nullptr);
    expectNear(m.icon()->getComponent<engine::RectTransform>()->AnchoredPosition, c.expected, 1e-3f, "its icon");
}

INSTANTIATE_TEST_SUITE_P(
    Ui, MinimapRim,
    ::testing::Values(RimCase{"InsideStaysWhereItIs", {20, 0, -30}, {40, -60}},
                      RimCase{"OnTheRimStays", {67.5f, 0, 0}, {135, 0}},
                      RimCase{"FarEastSitsOnTheRightEdge", {500, 0, 0}, {135, 0}},
                      RimCase{"FarSouthSitsOnTheBottomEdge", {0, 0, -400}, {0, -135}},
                      RimCase{"FarNorthEastKeepsItsLine", {400, 0, 200}, {135, 67.5f}},
                      RimCase{"FarOnTheDiagonalSitsInTheCorner", {-300, 0, 300}, {-135, 135}}),
    CaseName());

TEST(Minimap, AMarkerNotKeptLeavesTheMap) {
    Minimap m;
    m.controller->Rotate = false;
    m.thief->transform().setPosition(m.player->transform().position() + glm::vec3(500, 0, 0));
    m.w.step();
    ASSERT_NE(m.icon(), nullptr);
    expectNear(m.icon()->getComponent<engine::RectTransform>()->AnchoredPosition, {1000, 0}, 1e-3f,
               "its icon, off the panel (the mask hides it)");
}

TEST(Minimap, FollowingAnotherObjectRecentresTheMap) {
    Minimap m;
    Object& car = m.w.world.createObject("PlayerCar");
    car.transform().setPosition({100, 0, -30});
    m.controller->setTarget(car.ref());
    m.w.step();
    expectNear(m.controller->panelPoint(car.transform().position()), {0, 0}, 1e-3f, "the car");
    EXPECT_TRUE(m.controller->target() == car.ref());
}

}  // namespace
