// Canvas scaling, anchored layout and the transform kept in step with it.

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/ui/UiLayout.h"
#include "UiTestWorld.h"

using namespace uitest;
using engine::Canvas;
using engine::CanvasScaleMode;
using engine::Object;
using engine::RectTransform;

namespace {

struct ScaleCase {
    const char* name;
    glm::vec2 screen;
    CanvasScaleMode mode;
    float match;
    float constantFactor;
    float expectedScale;  // worked out by hand for each screen
};

class CanvasScaling : public ::testing::TestWithParam<ScaleCase> {};

// A 200 x 80 button pinned 40 from the right and 20 from the top of a
// 1920 x 1080 layout, and a 100 x 100 badge 300 right of the centre.
TEST_P(CanvasScaling, KeepsElementsWhereTheLayoutPutsThem) {
    const ScaleCase& c = GetParam();
    UiWorld w;
    w.ui().setScreenSize(c.screen);
    Object& canvas = w.canvas("Canvas");
    auto* cv = canvas.getComponent<Canvas>();
    cv->ScaleMode = c.mode;
    cv->Match = c.match;
    cv->ScaleFactor = c.constantFactor;
    Object& button = w.element(canvas, "Button", {-40, -20}, {200, 80}, {1, 1}, {1, 1}, {1, 1});
    Object& badge = w.element(canvas, "Badge", {300, 0}, {100, 100});

    EXPECT_NEAR(w.ui().canvasScaleOf(button), c.expectedScale, 1e-4f);
    const float s = c.expectedScale;
    const auto rect = w.ui().screenRect(button);
    ASSERT_TRUE(rect);
    // Pinned to the top-right corner: its corner stays the scaled margin away from the screen's.
    expectNear(rect->max, c.screen - glm::vec2(40, 20) * s, 0.01f, "button top right");
    expectNear(rect->size(), glm::vec2(200, 80) * s, 0.01f, "button size");
    const auto badgeRect = w.ui().screenRect(badge);
    ASSERT_TRUE(badgeRect);
    expectNear(badgeRect->centre(), c.screen * 0.5f + glm::vec2(300, 0) * s, 0.01f, "badge centre");
}

INSTANTIATE_TEST_SUITE_P(
    Ui, CanvasScaling,
    ::testing::Values(ScaleCase{"HeadlessDefault", {1280, 720}, CanvasScaleMode::ScaleWithScreenSize, 0.5f, 1, 2.0f / 3.0f},
                      ScaleCase{"Reference", {1920, 1080}, CanvasScaleMode::ScaleWithScreenSize, 0.5f, 1, 1.0f},
                      ScaleCase{"LargerScreen", {2560, 1440}, CanvasScaleMode::ScaleWithScreenSize, 0.5f, 1, 4.0f / 3.0f},
                      ScaleCase{"TallerMatchWidth", {1280, 1024}, CanvasScaleMode::ScaleWithScreenSize, 0.0f, 1,
                                2.0f / 3.0f},
                      ScaleCase{"TallerMatchHeight", {1280, 1024}, CanvasScaleMode::ScaleWithScreenSize, 1.0f, 1,
                                0.948148f},
                      // The geometric mean of 2/3 and 1024/1080.
                      ScaleCase{"TallerMatchHalfway", {1280, 1024}, CanvasScaleMode::ScaleWithScreenSize, 0.5f, 1,
                                0.795046f},
                      ScaleCase{"ConstantPixels", {1280, 720}, CanvasScaleMode::ConstantPixelSize, 0.5f, 2, 2.0f}),
    CaseName());

TEST(UiLayout, StretchedAnchorsFollowTheParentRectangle) {
    UiWorld w;
    w.ui().setScreenSize({1920, 1080});
    Object& canvas = w.canvas("Canvas");
    // Inset 50 on the left and right, 25 at the top and bottom.
    Object& panel = w.element(canvas, "Panel", {0, 0}, {-100, -50}, {0, 0}, {1, 1});
    // Bottom-left corner 10 in from the panel's, and a strip across the panel's top half.
    Object& corner = w.element(panel, "Corner", {10, 10}, {30, 20}, {0, 0}, {0, 0}, {0, 0});
    Object& strip = w.element(panel, "Strip", {0, 0}, {0, 0}, {0, 0.5f}, {1, 1});

    EXPECT_EQ(panel.getComponent<RectTransform>()->size(), glm::vec2(1820, 1030));
    const auto c = w.ui().screenRect(corner);
    ASSERT_TRUE(c);
    expectNear(c->min, {60, 35}, 1e-3f, "corner min");
    expectNear(c->max, {90, 55}, 1e-3f, "corner max");
    const auto s = w.ui().screenRect(strip);
    ASSERT_TRUE(s);
    expectNear(s->min, {50, 540}, 1e-3f, "strip min");
    expectNear(s->max, {1870, 1055}, 1e-3f, "strip max");

    // A new screen stretches the panel with it; the corner keeps its 10-unit inset.
    w.ui().setScreenSize({960, 540});
    const auto smaller = w.ui().screenRect(corner);
    ASSERT_TRUE(smaller);
    expectNear(smaller->min, {30, 17.5f}, 1e-3f, "corner min at half size");
}

TEST(UiLayout, PivotScaleAndRotationShapeTheScreenRectangle) {
    UiWorld w;
    w.ui().setScreenSize({1920, 1080});
    Object& canvas = w.canvas("Canvas");
    // Pivot at its bottom-left corner, at the canvas centre.
    Object& e = w.element(canvas, "E", {0, 0}, {100, 50}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
    auto rect = w.ui().screenRect(e);
    ASSERT_TRUE(rect);
    expectNear(rect->min, {960, 540}, 1e-3f, "pivot corner");
    expectNear(rect->max, {1060, 590}, 1e-3f, "far corner");

    e.transform().setLocalScale({2, 2, 1});
    rect = w.ui().screenRect(e);
    expectNear(rect->max, {1160, 640}, 1e-3f, "scaled from the pivot");

    // A quarter turn counter-clockwise about the pivot lays it along the left of it.
    e.transform().setLocalScale({1, 1, 1});
    e.transform().setLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    rect = w.ui().screenRect(e);
    expectNear(rect->min, {910, 540}, 1e-3f, "turned min");
    expectNear(rect->max, {960, 640}, 1e-3f, "turned max");
}

TEST(UiLayout, WorldPositionIsThePivotInScreenPixels) {
    UiWorld w;
    Object& canvas = w.canvas("Canvas");  // 1280 x 720 screen: 2/3 pixel per unit
    Object& panel = w.element(canvas, "Panel", {-300, 150}, {400, 400});
    Object& child = w.element(panel, "Child", {60, -30}, {10, 10});
    w.step();
    expectNear(glm::vec2(child.transform().position()), {640 + (-300 + 60) * 2.0f / 3.0f, 360 + (150 - 30) * 2.0f / 3.0f},
               1e-3f, "child world position");
}

TEST(UiLayout, AMoveThroughTheTransformBecomesTheAnchoredPosition) {
    UiWorld w;
    Object& canvas = w.canvas("Canvas");
    Object& item = w.element(canvas, "Item", {0, 0}, {60, 60});
    auto* rt = item.getComponent<RectTransform>();
    w.step();

    // A dragged item follows the finger: its position becomes the touch's screen position.
    item.transform().setPosition({800, 200, 0});
    w.step();
    expectNear(w.centre(item), {800, 200}, 1e-3f, "item after the move");
    expectNear(rt->AnchoredPosition, glm::vec2(800 - 640, 200 - 360) * 1.5f, 1e-3f, "anchored position taken in");

    // The anchored position now holds it: a larger screen keeps it at the same canvas place.
    w.ui().setScreenSize({1920, 1080});
    w.step();
    expectNear(w.centre(item), glm::vec2(960, 540) + rt->AnchoredPosition, 1e-3f, "item on the larger screen");

    // Setting the anchored position wins over the old transform.
    rt->AnchoredPosition = {0, 0};
    w.step();
    expectNear(w.centre(item), {960, 540}, 1e-3f, "item back at the centre");
}

TEST(UiLayout, SetSizeChoosesTheDeltaForStretchedAnchors) {
    UiWorld w;
    w.ui().setScreenSize({1920, 1080});
    Object& canvas = w.canvas("Canvas");
    Object& bar = w.element(canvas, "Bar", {0, 0}, {0, 40}, {0, 0}, {1, 0});
    auto* rt = bar.getComponent<RectTransform>();
    rt->setSize({1000, 40});
    EXPECT_EQ(rt->SizeDelta, glm::vec2(-920, 40));
    EXPECT_EQ(rt->size(), glm::vec2(1000, 40));
}

TEST(UiLayout, ElementsOutsideACanvasHaveNoScreenRectangle) {
    UiWorld w;
    Object& loose = w.world.createObject("Loose");
    loose.addComponent<RectTransform>();
    EXPECT_FALSE(w.ui().screenRect(loose));
    // Its own size still stands.
    EXPECT_EQ(loose.getComponent<RectTransform>()->size(), glm::vec2(100, 100));
}

TEST(UiLayout, RefusesAScreenWithoutArea) {
    UiWorld w;
    w.ui().setScreenSize({0, 720});
    EXPECT_EQ(w.ui().screenSize(), glm::vec2(1280, 720));
}

}  // namespace
