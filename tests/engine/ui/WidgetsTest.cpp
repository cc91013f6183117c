// Sliders, scroll bars, scroll views, input fields, fills and group alpha.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "UiTestWorld.h"

using namespace uitest;
using engine::Object;
using engine::Slider;

namespace {

// One value handed to setValue and what must come out: `set` is the raw input, `expected` the
// value the slider then holds.
struct SliderCase {
    const char* name;
    float min, max;
    bool whole;
    float set;
    float expected;
    int notifications;  // from a start value of min
};

class SliderValues : public ::testing::TestWithParam<SliderCase> {};

// Starts each slider at its minimum, sends one value through setValue and checks both the stored
// value and what the listener heard. A listener must be given the clamped and rounded value, not
// the raw one.
TEST_P(SliderValues, AreClampedRoundedAndReported) {
    const SliderCase& c = GetParam();
    UiWorld w;
    Object& o = w.imageElement(w.canvas("Canvas"), "Slider", {0, 0}, {400, 40});
    auto& slider = o.addComponent<Slider>();
    slider.MinValue = c.min;
    slider.MaxValue = c.max;
    slider.WholeNumbers = c.whole;
    // The start value matters to the counts: a case that clamps back to the minimum changes
    // nothing, so -3 on a 0 to 10 slider stays at 0 and reports nothing.
    slider.setValueWithoutNotify(c.min);
    std::vector<float> heard;
    slider.OnValueChanged.addListener([&](float v) { heard.push_back(v); });
    slider.setValue(c.set);
    EXPECT_FLOAT_EQ(slider.value(), c.expected);
    // An assertion, so a wrong count ends the case before the last heard value is compared.
    ASSERT_EQ(static_cast<int>(heard.size()), c.notifications);
    if (!heard.empty()) {
        EXPECT_FLOAT_EQ(heard.back(), c.expected);
    }
}

// 12 is held to 10, and 6.6 becomes 7 with whole numbers on. A NaN is refused: the slider stays at
// 0 and stays silent.
INSTANTIATE_TEST_SUITE_P(Ui, SliderValues,
                         ::testing::Values(SliderCase{"Inside", 0, 10, false, 2.5f, 2.5f, 1},
                                           SliderCase{"AboveTheTop", 0, 10, false, 12, 10, 1},
                                           SliderCase{"BelowTheBottomIsNoChange", 0, 10, false, -3, 0, 0},
                                           SliderCase{"WholeNumbersRound", 0, 10, true, 6.6f, 7, 1},
                                           SliderCase{"NotANumber", 0, 10, false, std::nanf(""), 0, 0},
                                           SliderCase{"NegativeRange", -5, 5, false, -2, -2, 1}),
                         CaseName());

// Uses the 1920 x 1080 screen, where one canvas unit is one pixel, so touch points can be read
// straight off the layout.
TEST(SliderDrag, FollowsTheFingerAlongItsDirectionAndMovesItsFill) {
    UiWorld w;
    w.ui().setScreenSize({1920, 1080});
    Object& o = w.imageElement(w.canvas("Canvas"), "Slider", {0, 0}, {400, 40});
    auto& slider = o.addComponent<Slider>();
    // With no size delta the fill's extent comes from its anchors alone, and those are what the
    // slider moves.
    Object& fill = w.element(o, "Fill", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    slider.FillRect = fill.getComponent<engine::RectTransform>();
    w.step();
    // The slider spans x 760..1160 on this screen.
    w.input->beginTouch(1, {860, 540});
    w.step();
    // (860 - 760) / 400 = 0.25; left to right, the fill keeps its left edge and its right anchor
    // moves.
    EXPECT_NEAR(slider.value(), 0.25f, 1e-4f);
    EXPECT_NEAR(fill.getComponent<engine::RectTransform>()->AnchorMax.x, 0.25f, 1e-4f);
    // The finger is far right of the slider's end at 1160, yet the drag it began still counts.
    w.input->moveTouch(1, {2000, 560});
    w.step();
    EXPECT_FLOAT_EQ(slider.value(), 1.0f) << "past the end stays at the end";
    w.input->endTouch(1, {2000, 560});
    w.step();

    // Now the value is measured from the right end: (1160 - 860) / 400 = 0.75. The fill hangs on
    // the right edge, so its left anchor moves to 1 - 0.75 = 0.25.
    slider.Direction = engine::SliderDirection::RightToLeft;
    w.tap({860, 540});
    EXPECT_NEAR(slider.value(), 0.75f, 1e-4f);
    EXPECT_NEAR(fill.getComponent<engine::RectTransform>()->AnchorMin.x, 0.25f, 1e-4f);

    slider.setInteractable(false);
    // Would give (1160 - 1100) / 400 = 0.15 if the tap were taken.
    w.tap({1100, 540});
    EXPECT_NEAR(slider.value(), 0.75f, 1e-4f) << "a slider that is not interactable keeps its value";
}

// A 300 x 300 viewport showing the top of a 300 x 900 list, with a vertical scroll bar.
struct ScrollBoard {
    // Owns the objects that the pointers below refer to, so they are good only as long as the
    // board itself.
    UiWorld w;
    Object* view;
    Object* content;
    Object* bar;
    engine::ScrollView* scroll;
    engine::Scrollbar* scrollbar;

    ScrollBoard() {
        w.ui().setScreenSize({1920, 1080});
        Object& canvas = w.canvas("Canvas");
        // On screen the viewport covers x 810..1110 and y 390..690.
        view = &w.imageElement(canvas, "View", {0, 0}, {300, 300});
        view->addComponent<engine::RectMask>();
        // Anchored and pivoted at the top centre, so an anchored y of 0 shows the top of the list,
        // and 900 - 300 = 600 units stay hidden below.
        content = &w.element(*view, "Content", {0, 0}, {300, 900}, {0.5f, 1}, {0.5f, 1}, {0.5f, 1});
        // Row positions count from the content's centre: row 0 sits at +400, row 8 at -400, with a
        // gap of 10 between rows.
        for (int i = 0; i < 9; ++i) w.imageElement(*content, "Row" + std::to_string(i), {0, 400 - 100.0f * i}, {300, 90});
        bar = &w.imageElement(canvas, "Bar", {170, 0}, {20, 300});
        scrollbar = &bar->addComponent<engine::Scrollbar>();
        scrollbar->Direction = engine::SliderDirection::BottomToTop;
        // The visible share of the list, 300 of 900.
        scrollbar->Size = 1.0f / 3.0f;
        scroll = &view->addComponent<engine::ScrollView>();
        scroll->Content = content->getComponent<engine::RectTransform>();
        scroll->Horizontal = false;
        scroll->VerticalScrollbar = scrollbar;
        // The links are made when the view is enabled.
        scroll->setEnabled(false);
        // Content and the bar were assigned after the component was added, so enabling it anew is
        // what joins them.
        scroll->setEnabled(true);
        w.step();
    }
};

// The normalized position is 1 at the top and 0 at the bottom, so dragging the list up lowers it.
TEST(ScrollViewDrag, MovesTheContentWithinItsEndsAndKeepsTheBarInStep) {
    ScrollBoard b;
    EXPECT_NEAR(b.scroll->verticalNormalizedPosition(), 1.0f, 1e-4f) << "the top of the list shows first";
    std::vector<glm::vec2> heard;
    b.scroll->OnValueChanged.addListener([&](glm::vec2 v) { heard.push_back(v); });

    // Drag the list up by 300 pixels: half of its 600 hidden pixels.
    b.w.input->beginTouch(1, {960, 500});
    b.w.step();
    b.w.input->moveTouch(1, {1000, 800});
    b.w.step();
    // 300 of 600 hidden pixels leaves 1 - 300 / 600 = 0.5.
    EXPECT_NEAR(b.scroll->verticalNormalizedPosition(), 0.5f, 1e-4f);
    EXPECT_NEAR(b.scrollbar->value(), 0.5f, 1e-4f);
    EXPECT_NEAR(b.content->getComponent<engine::RectTransform>()->AnchoredPosition.x, 0.0f, 1e-4f)
        << "horizontal scrolling is off";
    // One move, one report: neither the press nor the bar being brought into step adds a second.
    ASSERT_EQ(heard.size(), 1u);
    // Far past the bottom end: it stops there.
    b.w.input->moveTouch(1, {1000, 2000});
    b.w.step();
    b.w.input->endTouch(1, {1000, 2000});
    b.w.step();
    // The finger is now 1500 pixels above its start, but only 600 can be scrolled, so the
    // content's bottom edge rests on the viewport's.
    EXPECT_NEAR(b.scroll->verticalNormalizedPosition(), 0.0f, 1e-4f);
    const auto contentRect = b.w.ui().screenRect(*b.content);
    const auto viewRect = b.w.ui().screenRect(*b.view);
    EXPECT_NEAR(contentRect->min.y, viewRect->min.y, 1e-3f);
}

// No frame is stepped here: each side must update the other within the call itself.
TEST(ScrollViewDrag, TheBarScrollsTheViewAndCodeScrollsBoth) {
    ScrollBoard b;
    b.scrollbar->setValue(0.25f);
    EXPECT_NEAR(b.scroll->verticalNormalizedPosition(), 0.25f, 1e-4f);
    b.scroll->setVerticalNormalizedPosition(0.75f);
    EXPECT_NEAR(b.scrollbar->value(), 0.75f, 1e-4f);
    b.scroll->setEnabled(false);
    b.scrollbar->setValue(0.0f);
    EXPECT_NEAR(b.scroll->verticalNormalizedPosition(), 0.75f, 1e-4f) << "a disabled view lets go of its bar";
}

// At the top of the list row 6 spans about y -5..85, under the viewport's lower edge at 390.
// Scrolled to the end it rises by 600 to 595..685, inside the viewport.
TEST(ScrollViewDrag, RowsScrolledOutOfTheViewportAreClipped) {
    ScrollBoard b;
    // Row 6 lies on the screen but below the viewport until the list is scrolled to its end.
    Object& row = *b.w.world.findByPath("Canvas/View/Content/Row6");
    EXPECT_EQ(b.w.ui().checkReach(row).reach, engine::UiSystem::Reach::NotOnScreen);
    // The reason has to name the clipping object by its path, so a failed reach can be traced to
    // its mask.
    EXPECT_NE(b.w.ui().checkReach(row).reason.find("mask of \"Canvas/View\""), std::string::npos);
    b.scroll->setVerticalNormalizedPosition(0.0f);
    EXPECT_EQ(b.w.ui().checkReach(row).reach, engine::UiSystem::Reach::Reachable);
}

// The handle is 100 of the bar's 300 pixels, so its centre can travel only from y 440 to 640, and
// the value is (y - 440) / 200.
TEST(ScrollbarDrag, TheHandleCentreFollowsTheFinger) {
    ScrollBoard b;
    // The bar spans y 390..690; its handle is a third of it.
    b.w.tap({1130, 690 - 50});
    EXPECT_NEAR(b.scrollbar->value(), 1.0f, 1e-4f) << "within half a handle of the end is the end";
    b.w.tap({1130, 540});
    EXPECT_NEAR(b.scrollbar->value(), 0.5f, 1e-4f);
    b.w.tap({1130, 390 + 100});
    // (490 - 440) / 200 = 0.25.
    EXPECT_NEAR(b.scrollbar->value(), 0.25f, 1e-4f);
}

TEST(InputFieldEntry, FocusTypingLimitsAndEndOfEdit) {
    UiWorld w;
    Object& canvas = w.canvas("Canvas");
    Object& o = w.imageElement(canvas, "Name", {0, 0}, {400, 60});
    Object& shown = w.element(o, "Shown", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    auto& label = shown.addComponent<engine::Text>();
    // The label and the hint are stretched over the whole field, so neither may take the tap meant
    // for it.
    label.PointerTarget = false;
    Object& hint = w.element(o, "Hint", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    hint.addComponent<engine::Text>().PointerTarget = false;
    auto& field = o.addComponent<engine::InputField>();
    field.TextComponent = &label;
    field.Placeholder = hint.ref();
    field.CharacterLimit = 5;
    std::vector<std::string> changes, ends;
    field.OnValueChanged.addListener([&](std::string s) { changes.push_back(s); });
    field.OnEndEdit.addListener([&](std::string s) { ends.push_back(s); });
    w.step();
    EXPECT_TRUE(hint.activeSelf());

    w.ui().typeText("ignored");
    EXPECT_EQ(field.text(), "") << "typing reaches only a focused field";
    w.tap(o);
    ASSERT_TRUE(field.isFocused());
    EXPECT_EQ(w.ui().focusedField(), &field);
    w.ui().typeText("Mämmi");  // five characters, six bytes
    // The limit counts characters, not bytes: the field is full, so this letter is dropped and no
    // change is reported.
    w.ui().typeText("s");
    EXPECT_EQ(field.text(), "Mämmi");
    w.ui().typeText("\b\b");
    EXPECT_EQ(field.text(), "Mäm");
    // Takes away "m" and then the two-byte "ä"; removing single bytes would leave half a character
    // behind.
    w.ui().typeText("\b\b");
    EXPECT_EQ(field.text(), "M") << "backspace removes whole characters";
    EXPECT_EQ(label.text(), "M");
    EXPECT_FALSE(hint.activeSelf());
    // One entry for each typeText call that altered the text, so two backspaces sent together
    // report once, and the ignored and refused input is absent.
    EXPECT_EQ(changes, (std::vector<std::string>{"Mämmi", "Mäm", "M"}));

    // A press elsewhere ends the edit.
    w.tap({20, 20});
    // The field spans roughly x 507..773 on the default 1280 x 720 screen, so the tap at (20, 20)
    // misses it.
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(ends, std::vector<std::string>{"M"});
    // Text set from code, with the field out of focus, must bring the hint back too.
    field.setText("");
    EXPECT_TRUE(hint.activeSelf());
}

TEST(ImageFill, StaysWithinZeroAndOne) {
    UiWorld w;
    Object& o = w.imageElement(w.canvas("Canvas"), "Bar", {0, 0}, {100, 10});
    auto* image = o.getComponent<engine::Image>();
    for (auto [set, expected] : {std::pair{0.4f, 0.4f}, {1.7f, 1.0f}, {-0.2f, 0.0f}}) {
        image->setFillAmount(set);
        EXPECT_FLOAT_EQ(image->fillAmount(), expected) << "set " << set;
    }
    // Writing the member goes around setFillAmount, so the reader has to clamp as well.
    image->FillAmount = 3.0f;  // a scene or game value out of range reads clamped
    EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);
}

TEST(GroupAlpha, MultipliesDownTheTreeUntilAGroupIgnoresItsParents) {
    UiWorld w;
    Object& canvas = w.canvas("Canvas");
    Object& outer = w.element(canvas, "Outer", {0, 0}, {100, 100});
    outer.addComponent<engine::CanvasGroup>().setAlpha(0.5f);
    Object& inner = w.element(outer, "Inner", {0, 0}, {100, 100});
    auto& innerGroup = inner.addComponent<engine::CanvasGroup>();
    innerGroup.setAlpha(0.5f);
    Object& leaf = w.imageElement(inner, "Leaf", {0, 0}, {10, 10});
    auto* image = leaf.getComponent<engine::Image>();
    image->setAlpha(0.8f);
    // 0.8 * 0.5 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(image->visibleAlpha(), 0.2f);
    innerGroup.IgnoreParentGroups = true;
    // The inner group still applies its own alpha but cuts off the outer one: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(image->visibleAlpha(), 0.4f);
    innerGroup.setEnabled(false);
    // The same number by another way: the inner group's alpha and its ignore flag both drop out,
    // and the outer 0.5 applies again. Were the flag still obeyed, the result would be 0.8.
    EXPECT_FLOAT_EQ(image->visibleAlpha(), 0.4f) << "a disabled group counts for nothing";
}

}  // namespace
