// Pointer routing: the topmost pointer target under a finger takes the press,
// through covering panels, canvas groups, inactive elements and canvas order.

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerBindings.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/Text.h"
#include "UiTestWorld.h"

using namespace uitest;
using engine::Button;
using engine::Canvas;
using engine::CanvasGroup;
using engine::Image;
using engine::Object;
using engine::UiSystem;

namespace {

using Reach = UiSystem::Reach;

// Records the pointer hooks its object hears.
class PointerProbe : public engine::Component {
public:
    // The two lists grow together, so heard[i] names the hook that received events[i]. The events
    // are stored as copies and can be read after the gesture is over.
    std::vector<std::string> heard;
    std::vector<engine::PointerEvent> events;
    void onPointerDown(const engine::PointerEvent& e) override { note("down", e); }
    void onPointerDrag(const engine::PointerEvent& e) override { note("drag", e); }
    void onPointerUp(const engine::PointerEvent& e) override { note("up", e); }
    void onPointerClick(const engine::PointerEvent& e) override { note("click", e); }

private:
    void note(const char* what, const engine::PointerEvent& e) {
        heard.push_back(what);
        events.push_back(e);
    }
};

// Two buttons side by side over a full-screen background, and a popup that
// can be laid over the right one.
struct Board {
    // The world owns the objects below, which the raw pointers only refer to. The click counters
    // are shared with the buttons' listeners.
    UiWorld w;
    std::shared_ptr<int> leftClicks = std::make_shared<int>(0);
    std::shared_ptr<int> rightClicks = std::make_shared<int>(0);
    Object* canvas;
    Object* background;
    Object* left;
    Object* label;
    Object* right;
    Object* popup;
    PointerProbe* leftProbe;

    Board() {
        canvas = &w.canvas("Canvas");
        // Anchors from {0, 0} to {1, 1} with no size of its own stretch the background over the
        // whole canvas. It is created first, so the elements added later lie above it.
        background = &w.element(*canvas, "Background", {0, 0}, {0, 0}, {0, 0}, {1, 1});
        background->addComponent<Image>();
        left = &w.button(*canvas, "Left", {-400, 0}, {300, 120}, leftClicks);
        // The probe sits beside the Button on the same object and so shows presses that reach the
        // object even when they make no click.
        leftProbe = &left->addComponent<PointerProbe>();
        // The label fills the button, so a finger at the button's centre lands on the label first
        // and the press has to travel up to its parent.
        label = &w.element(*left, "Label", {0, 0}, {0, 0}, {0, 0}, {1, 1});
        label->addComponent<engine::Text>().setText("Go");
        right = &w.button(*canvas, "Right", {400, 0}, {300, 120}, rightClicks);
        // At 500 by 400 around the same centre, the popup covers all of Right (300 by 120) and,
        // spanning x from 150 to 650, does not touch Left, which ends at -250. Being the last
        // child puts it on top once a case switches it on.
        popup = &w.imageElement(*canvas, "Popup", {400, 0}, {500, 400});
        popup->setActive(false);
    }
};

// tapOn picks the element to aim at and arrange changes the board afterwards. The click counts are
// totals for the one tap, and reach is what checkReach must say of the aimed element.
struct RouteCase {
    const char* name;
    std::function<void(Board&)> arrange;
    std::function<Object*(Board&)> tapOn;
    int leftClicks;
    int rightClicks;
    Reach reach;
    // This can differ from leftClicks: a button that is not interactable still hears the press, 1,
    // but makes no click, 0.
    int leftPresses;  // presses the left button's components heard (hold-button bindings hear these)  // what checkReach says of the element the case aims at
};

class PointerRouting : public ::testing::TestWithParam<RouteCase> {};

TEST_P(PointerRouting, TheTopmostTargetTakesTheTap) {
    const RouteCase& c = GetParam();
    Board b;
    Object* aim = c.tapOn(b);
    // The finger lands where the aimed element sits before the case changes anything.
    const glm::vec2 point = b.w.centre(*aim);
    // The step must come between the change and the tap, since a case that writes AnchoredPosition
    // directly, as OffScreen does, moves nothing until the next layout.
    c.arrange(b);
    b.w.step();
    EXPECT_EQ(b.w.ui().checkReach(*aim).reach, c.reach) << b.w.ui().checkReach(*aim).reason;
    b.w.tap(point);
    EXPECT_EQ(*b.leftClicks, c.leftClicks);
    EXPECT_EQ(*b.rightClicks, c.rightClicks);
    // Only "down" is counted, because the same tap also leaves other entries in the probe's list.
    EXPECT_EQ(std::count(b.leftProbe->heard.begin(), b.leftProbe->heard.end(), "down"), c.leftPresses);
}

// Plain functions convert to the std::function fields of RouteCase, which spares the table a
// lambda in each row.
Object* left(Board& b) { return b.left; }
Object* right(Board& b) { return b.right; }
void nothing(Board&) {}

// Two rows look alike but differ: switching off the button itself still lets its object hear the
// press, while a group that is not interactable keeps the press from it too. Likewise a
// switched-off object reports NotActive and a disabled canvas NotOnScreen. In OffScreen the tap
// goes to the button's old place, where only the background is left.
INSTANTIATE_TEST_SUITE_P(
    Ui, PointerRouting,
    ::testing::Values(
        RouteCase{"PlainButton", nothing, left, 1, 0, Reach::Reachable, 1},
        RouteCase{"LabelPassesToItsButton", nothing, [](Board& b) { return b.label; }, 1, 0, Reach::Reachable, 1},
        RouteCase{"CoveredByPopup", [](Board& b) { b.popup->setActive(true); }, right, 0, 0, Reach::Covered, 0},
        RouteCase{"PopupLetsThePointerThrough",
                  [](Board& b) {
                      b.popup->setActive(true);
                      // The group speaks for the popup and what is in it, so the image stays a
                      // pointer target yet the finger passes through to Right.
                      b.popup->addComponent<CanvasGroup>().BlocksPointer = false;
                  },
                  right, 0, 1, Reach::Reachable, 0},
        RouteCase{"PopupImageIsNoPointerTarget",
                  [](Board& b) {
                      b.popup->setActive(true);
                      // Here the image is still drawn but no longer takes the pointer, unlike the
                      // next case, where the component is disabled.
                      b.popup->getComponent<Image>()->PointerTarget = false;
                  },
                  right, 0, 1, Reach::Reachable, 0},
        RouteCase{"DisabledPopupImage",
                  [](Board& b) {
                      b.popup->setActive(true);
                      b.popup->getComponent<Image>()->setEnabled(false);
                  },
                  right, 0, 1, Reach::Reachable, 0},
        RouteCase{"ButtonNotInteractable", [](Board& b) { b.left->getComponent<Button>()->setInteractable(false); }, left,
                  0, 0, Reach::NotInteractable, 1},
        RouteCase{"GroupNotInteractable",
                  [](Board& b) { b.canvas->addComponent<CanvasGroup>().Interactable = false; }, left, 0, 0,
                  Reach::NotInteractable, 0},
        RouteCase{"InactiveButton", [](Board& b) { b.left->setActive(false); }, left, 0, 0, Reach::NotActive, 0},
        RouteCase{"DisabledCanvas", [](Board& b) { b.canvas->getComponent<Canvas>()->setEnabled(false); }, left, 0, 0,
                  Reach::NotOnScreen, 0},
        RouteCase{"HigherCanvasCovers",
                  [](Board& b) {
                      // Order 5 puts this canvas above the board's, so its full-size shade takes
                      // the tap although it is no relative of the button.
                      Object& top = b.w.canvas("Overlay", 5);
                      b.w.element(top, "Shade", {0, 0}, {0, 0}, {0, 0}, {1, 1}).addComponent<Image>();
                  },
                  left, 0, 0, Reach::Covered, 0},
        RouteCase{"LowerCanvasStaysBeneath",
                  [](Board& b) {
                      // The same shade at order -5 lies beneath the board and changes nothing.
                      Object& under = b.w.canvas("Underlay", -5);
                      b.w.element(under, "Shade", {0, 0}, {0, 0}, {0, 0}, {1, 1}).addComponent<Image>();
                  },
                  left, 1, 0, Reach::Reachable, 1},
        RouteCase{"OffScreen", [](Board& b) { b.left->getComponent<engine::RectTransform>()->AnchoredPosition = {-2000, 0}; },
                  left, 0, 0, Reach::NotOnScreen, 0}),
    CaseName());

TEST(PointerRoutingFlow, AClickNeedsTheReleaseOnThePressedElement) {
    Board b;
    // A second probe joins the one Board put there; both sit on Left and each keeps its own list.
    auto& probe = b.left->addComponent<PointerProbe>();
    b.w.step();
    const glm::vec2 onLeft = b.w.centre(*b.left), onRight = b.w.centre(*b.right);
    // Each part of the gesture gets a frame of its own, so the move arrives as a separate "drag"
    // between "down" and "up".
    b.w.input->beginTouch(3, onLeft);
    b.w.step();
    b.w.input->moveTouch(3, onRight);
    b.w.step();
    b.w.input->endTouch(3, onRight);
    b.w.step();
    // The pressed element hears the whole gesture; the one it ended over hears nothing.
    EXPECT_EQ(probe.heard, (std::vector<std::string>{"down", "drag", "up"}));
    EXPECT_EQ(*b.leftClicks, 0);
    EXPECT_EQ(*b.rightClicks, 0);
    ASSERT_EQ(probe.events.size(), 3u);
    // The finger moved just once, straight from Left to Right, so that one drag carries the whole
    // distance.
    EXPECT_EQ(probe.events[1].delta, onRight - onLeft);
    EXPECT_EQ(probe.events[2].pressPosition, onLeft);
    EXPECT_EQ(probe.events[2].pointerId, 3);
    // The release happened over Right, but the event still names the element that was pressed.
    EXPECT_TRUE(probe.events[2].element == b.left->ref());
}

TEST(PointerRoutingFlow, SlidingOffAndBackStillClicks) {
    Board b;
    b.w.step();
    const glm::vec2 onLeft = b.w.centre(*b.left);
    b.w.input->beginTouch(1, onLeft);
    b.w.step();
    // This point is off the button. Leaving does not cancel the press: the finger is released 5
    // pixels from the centre in each direction, on Left again, and that decides the click.
    b.w.input->moveTouch(1, {10, 10});
    b.w.step();
    b.w.input->moveTouch(1, onLeft + glm::vec2(5, 5));
    b.w.step();
    b.w.input->endTouch(1, onLeft + glm::vec2(5, 5));
    b.w.step();
    EXPECT_EQ(*b.leftClicks, 1);
}

TEST(PointerRoutingFlow, TwoFingersWorkTwoElementsApart) {
    Board b;
    b.w.step();
    // Both touches begin before the same step, so the ids 1 and 2 are all that tells the two
    // presses apart.
    b.w.input->beginTouch(1, b.w.centre(*b.left));
    b.w.input->beginTouch(2, b.w.centre(*b.right));
    b.w.step();
    EXPECT_EQ(b.w.ui().pointersDown(), 2u);
    EXPECT_EQ(b.w.ui().pressedElement(1), b.left);
    EXPECT_EQ(b.w.ui().pressedElement(2), b.right);
    EXPECT_TRUE(b.left->getComponent<Button>()->isPressed());
    // Finger 2 lets go first; its click must neither end the press of finger 1 nor count for Left.
    b.w.input->endTouch(2, b.w.centre(*b.right));
    b.w.step();
    EXPECT_EQ(*b.rightClicks, 1);
    EXPECT_EQ(*b.leftClicks, 0);
    EXPECT_TRUE(b.left->getComponent<Button>()->isPressed());
    b.w.input->endTouch(1, b.w.centre(*b.left));
    b.w.step();
    EXPECT_EQ(*b.leftClicks, 1);
    EXPECT_FALSE(b.left->getComponent<Button>()->isPressed());
}

TEST(PointerRoutingFlow, ATouchThatBeginsAndEndsInOneFrameIsAClick) {
    Board b;
    b.w.step();
    // Begin and end both wait for a single step, so that frame has to handle the press and the
    // release. A count of 0 pointers afterwards shows that nothing was left held.
    b.w.input->beginTouch(4, b.w.centre(*b.left));
    b.w.input->endTouch(4, b.w.centre(*b.left));
    b.w.step();
    EXPECT_EQ(*b.leftClicks, 1);
    EXPECT_EQ(b.w.ui().pointersDown(), 0u);
}

TEST(PointerRoutingFlow, APressOnAPassiveImageReachesItsAncestorsUpToTheCanvas) {
    Board b;
    // The background carries no handler, so its components and the canvas's hear the press.
    auto& onBackground = b.background->addComponent<PointerProbe>();
    // The canvas is the last stop on the way up from the background, so the two probes should hear
    // the same three calls. A tap does not move, hence no "drag".
    auto& onCanvas = b.canvas->addComponent<PointerProbe>();
    auto& onLeft = b.left->addComponent<PointerProbe>();
    b.w.step();
    b.w.tap({100, 650});
    EXPECT_EQ(onBackground.heard, (std::vector<std::string>{"down", "up", "click"}));
    EXPECT_EQ(onCanvas.heard, (std::vector<std::string>{"down", "up", "click"}));
    EXPECT_TRUE(onLeft.heard.empty());
    ASSERT_FALSE(onCanvas.events.empty());
    // The canvas hears the press on behalf of its child: the event names the background, where the
    // finger landed.
    EXPECT_TRUE(onCanvas.events[0].element == b.background->ref());
    // A press on the label stops at the button, which holds a handler.
    b.w.tap(*b.label);
    EXPECT_EQ(onLeft.heard.size(), 3u);
    // These are still the three entries of the first tap; the second added none here, since the
    // press ended at the button.
    EXPECT_EQ(onCanvas.heard.size(), 3u);
}

TEST(PointerRoutingFlow, AFailingListenerDoesNotStopTheNextOne) {
    Board b;
    auto cap = std::make_shared<engine::CaptureLogSink>();
    // Log output goes to cap while scope lives, which is how the test can read the failure below.
    engine::ScopedLogSink scope(cap);
    auto* button = b.left->getComponent<Button>();
    engine::Ref<Button> gone;  // never set: using it is a missing reference
    // This drops the board's counting listener, leaving just the two added here.
    button->OnClick.removeAllListeners();
    int ran = 0;
    // The failing listener has to be added first; with the order reversed, ran would reach 1
    // before anything failed.
    button->OnClick.addListener([gone] { gone->click(); });
    button->OnClick.addListener([&ran] { ++ran; });
    b.w.step();
    b.w.tap(*b.left);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(cap->containsText("MissingReference")) << "the failure is logged";
    // The entry names the event and the path of the object, so the faulty listener can be found
    // from the log.
    EXPECT_TRUE(cap->containsText("Button.OnClick on \"Canvas/Left\""));
}

TEST(PointerRoutingFlow, AFingerHeldAcrossASceneLoadPressesNothingNew) {
    Board b;
    b.w.step();
    b.w.input->beginTouch(1, b.w.centre(*b.left));
    b.w.step();
    // The unload notice is given directly and no scene is replaced, so Left stays in place under
    // the finger. Had the press been kept, the release below would make a click.
    b.w.ui().sceneUnloading(b.w.world);
    b.w.step();
    b.w.input->endTouch(1, b.w.centre(*b.left));
    b.w.step();
    EXPECT_EQ(*b.leftClicks, 0);
    // The next finger works as usual.
    b.w.tap(*b.left, 2);
    EXPECT_EQ(*b.leftClicks, 1);
}

TEST(PointerRoutingFlow, HitTestReportsTheTargetAndWhereThePressGoes) {
    Board b;
    const auto hit = b.w.ui().hitTest(b.w.centre(*b.label));
    // target is the topmost thing under the point, the label; element is where the press ends up,
    // the button that handles it.
    EXPECT_EQ(hit.target, b.label);
    EXPECT_EQ(hit.element, b.left);
    // The path begins at the target and goes up to the button, two entries, without going on to
    // the canvas.
    ASSERT_EQ(hit.path.size(), 2u);
    EXPECT_TRUE(hit.path[0] == b.label->ref());
    EXPECT_TRUE(hit.interactable);
    // The background fills the canvas, so a point on the screen would have found at least that.
    EXPECT_EQ(b.w.ui().hitTest({-5, -5}).target, nullptr) << "nothing lies off the screen";
}

}  // namespace
