// The touch controls through scripted touches: the stick's axes, the sprint
// button's press and its look, the look pad, and the desktop keys and
// controller mapped onto the same names.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/kits/TouchControlsButton.h"
#include "engine/kits/TouchControlsButtonSprites.h"
#include "engine/kits/TouchControlsLookPad.h"
#include "engine/kits/TouchControlsStick.h"
#include "engine/ui/UiTestWorld.h"  // tests/engine/ui

using namespace uitest;
using engine::Object;

namespace {

// Drives an on-screen stick, a sprint button and a look pad with scripted touches, keys and axes,
// then reads back the named axes and buttons that game code would read. Each test builds its own
// Controls, changes the scripted input and steps the world. A touch is handled in the step after
// it is scripted, but the axis or button value it causes can be read only one step later, which is
// why most checks follow two steps. Sprites change without that extra step. Distances are written
// in canvas units and multiplied by kScale before they are added to touch positions, which are in
// screen pixels.
const std::string kFixtures = std::string(VELMORRA_TEST_FIXTURES) + "/ui";
constexpr float kScale = 2.0f / 3.0f;  // the 1920 x 1080 layout on the 1280 x 720 headless screen

// Notes each frame what the game's per-frame step reads of one button.
class ButtonWatcher : public engine::Component {
public:
    std::string name = "Sprint";
    std::vector<std::string> frames;
    void onUpdate() override {
        const auto& in = world().input();
        std::string s;
        if (in.buttonDown(name)) s += "down ";
        if (in.button(name)) s += "held ";
        if (in.buttonUp(name)) s += "up ";
        // A step with nothing to report still adds "-", which keeps the list in line with the
        // steps. Otherwise the trailing space is cut, so "down held " is stored as "down held".
        frames.push_back(s.empty() ? "-" : s.substr(0, s.size() - 1));
    }
};

// The controls as a level lays them out: a look pad over the right half,
// the stick at the bottom left and the sprint button at the bottom right.
struct Controls {
    UiWorld w;
    Object* stick;
    Object* knob;
    Object* sprint;
    Object* look;
    ButtonWatcher* watcher;

    Controls() {
        w.world.assets().addRootFront(kFixtures);
        Object& canvas = w.canvas("Controls");
        // The zero size adds nothing to the anchors set below, which stretch the pad over the
        // right half at full height. The sprint button lies inside that area, and its tests expect
        // a touch there to press the button.
        look = &w.imageElement(canvas, "LookPad", {0, 0}, {0, 0});
        auto* lookRect = look->getComponent<engine::RectTransform>();
        lookRect->AnchorMin = {0.5f, 0.0f};
        lookRect->AnchorMax = {1.0f, 1.0f};
        // Fully transparent, yet the look pad test still expects it to receive touches.
        look->getComponent<engine::Image>()->setAlpha(0.0f);
        look->addComponent<engine::TouchControlsLookPad>();

        stick = &w.imageElement(canvas, "Stick", {-660, -300}, {300, 300});
        knob = &w.element(*stick, "Knob", {0, 0}, {120, 120});
        auto& s = stick->addComponent<engine::TouchControlsStick>();
        s.Knob = knob->getComponent<engine::RectTransform>();

        sprint = &w.imageElement(canvas, "Sprint", {700, -350}, {160, 160});
        sprint->addComponent<engine::TouchControlsButton>().ButtonName = "Sprint";
        auto& looks = sprint->addComponent<engine::TouchControlsButtonSprites>();
        looks.PressedSprite = {"ui/pressed"};
        looks.setNeutralSprite({"ui/walk"});

        watcher = &w.world.createObject("Watcher").addComponent<ButtonWatcher>();
        // One step before any test touches the screen, so that the elements have been laid out
        // when centre() is asked for their positions.
        w.step();
    }
    float axis(const char* name) { return w.world.input().axis(name); }
};

// One push and the axes it should give. The expected value also fixes the knob's place, at 100
// canvas units for a full deflection.
struct StickCase {
    const char* name;
    glm::vec2 push;  // canvas units from the stick's centre
    glm::vec2 expected;
};

class StickDeflection : public ::testing::TestWithParam<StickCase> {};

TEST_P(StickDeflection, BecomesTheAxesAFrameLater) {
    const StickCase& c = GetParam();
    Controls k;
    const glm::vec2 centre = k.w.centre(*k.stick);
    k.w.input->beginTouch(1, centre);
    k.w.step();
    // The finger went down on the centre, so the push is the whole deflection: 50 units right is
    // about 33 pixels and gives 0.5. The far diagonal ends outside the 300-unit stick, and the
    // stick must go on following that finger.
    k.w.input->moveTouch(1, centre + c.push * kScale);
    k.w.step();
    EXPECT_EQ(k.axis("Horizontal"), 0.0f) << "the kit's values arrive at the next input step";
    k.w.step();
    EXPECT_NEAR(k.axis("Horizontal"), c.expected.x, 1e-4f);
    EXPECT_NEAR(k.axis("Vertical"), c.expected.y, 1e-4f);
    expectNear(k.knob->getComponent<engine::RectTransform>()->AnchoredPosition, c.expected * 100.0f, 1e-2f, "knob");

    k.w.input->endTouch(1, centre + c.push * kScale);
    // One step to handle the release and one for the zeros to reach the input.
    k.w.step(2);
    EXPECT_EQ(k.axis("Horizontal"), 0.0f);
    EXPECT_EQ(k.axis("Vertical"), 0.0f);
    expectNear(k.knob->getComponent<engine::RectTransform>()->AnchoredPosition, {0, 0}, 1e-4f, "knob at rest");
}

// Full deflection is 100 units and longer pushes are cut to that length without changing
// direction: {300, 300} is about 424 long and becomes 0.70711 on both axes, not 1 on each. {3, 2}
// is about 3.6 units, or 0.036 of full, and must read as exactly zero.
INSTANTIATE_TEST_SUITE_P(Ui, StickDeflection,
                         ::testing::Values(StickCase{"HalfRight", {50, 0}, {0.5f, 0}},
                                           StickCase{"FullDown", {0, -100}, {0, -1}},
                                           StickCase{"FarDiagonalKeepsItsDirection", {300, 300}, {0.70711f, 0.70711f}},
                                           StickCase{"InsideTheDeadZone", {3, 2}, {0, 0}}),
                         CaseName());

TEST(TouchControls, TheSprintButtonGoesDownIsHeldAndComesUp) {
    Controls k;
    const glm::vec2 c = k.w.centre(*k.sprint);
    // Drops what was recorded during the constructor's step, so the first entry is the step that
    // handles the touch.
    k.watcher->frames.clear();
    k.w.input->beginTouch(2, c);
    k.w.step(3);
    k.w.input->endTouch(2, c);
    k.w.step(3);
    // Both edges come one step late: the touch is handled in step 1 and seen in step 2, the
    // release is handled in step 4 and seen in step 5. "down" and "up" each last a single step.
    EXPECT_EQ(k.watcher->frames, (std::vector<std::string>{"-", "down held", "held", "held", "up", "-"}));
}

TEST(TouchControls, ATapWithinOneFrameIsStillAPressAndARelease) {
    Controls k;
    const glm::vec2 c = k.w.centre(*k.sprint);
    k.watcher->frames.clear();
    k.w.input->beginTouch(2, c);
    k.w.input->endTouch(2, c);
    k.w.step(3);
    // Both edges land in the same step and "held" is absent, so game code that polls only button()
    // would miss such a tap, while buttonDown() still reports it.
    EXPECT_EQ(k.watcher->frames, (std::vector<std::string>{"-", "down up", "-"}));
}

TEST(TouchControls, TheSprintButtonShowsItsPressAndTheSpriteTheGameChooses) {
    Controls k;
    auto* image = k.sprint->getComponent<engine::Image>();
    auto* looks = k.sprint->getComponent<engine::TouchControlsButtonSprites>();
    EXPECT_EQ(image->sprite().path, "ui/walk");
    const glm::vec2 c = k.w.centre(*k.sprint);
    k.w.input->beginTouch(2, c);
    k.w.step();
    // A single step is enough here, because the sprite is set directly and does not pass through
    // the input as the button value does.
    EXPECT_EQ(image->sprite().path, "ui/pressed");
    // The game switches to running while the finger is still down: it shows once the finger lifts.
    looks->setNeutralSprite({"ui/run"});
    // Checked without a step in between: setting the neutral sprite must not replace the pressed
    // one at once, only be remembered for the release.
    EXPECT_EQ(image->sprite().path, "ui/pressed");
    k.w.input->endTouch(2, c);
    k.w.step();
    EXPECT_EQ(image->sprite().path, "ui/run");
    EXPECT_FALSE(image->showsPlaceholder());
}

TEST(TouchControls, TwoFingersWorkTheStickAndTheButtonTogether) {
    Controls k;
    const glm::vec2 stick = k.w.centre(*k.stick), sprint = k.w.centre(*k.sprint);
    k.w.input->beginTouch(1, stick);
    k.w.input->beginTouch(2, sprint);
    k.w.step();
    k.w.input->moveTouch(1, stick + glm::vec2(0, 100) * kScale);
    k.w.step(2);
    EXPECT_NEAR(k.axis("Vertical"), 1.0f, 1e-4f);
    EXPECT_TRUE(k.w.world.input().button("Sprint"));
    // A second finger on the stick does not take it over.
    k.w.input->beginTouch(3, stick);
    // The new finger is at the stick's centre, so if it took over, Vertical would fall from 1 to
    // 0.
    k.w.step(2);
    EXPECT_NEAR(k.axis("Vertical"), 1.0f, 1e-4f);
}

TEST(TouchControls, HidingTheStickWhileHeldReturnsItToRest) {
    Controls k;
    const glm::vec2 c = k.w.centre(*k.stick);
    k.w.input->beginTouch(1, c);
    k.w.step();
    k.w.input->moveTouch(1, c + glm::vec2(80, 0) * kScale);
    k.w.step(2);
    ASSERT_NEAR(k.axis("Horizontal"), 0.8f, 1e-4f);
    // Touch 1 is never ended, so the return to zero has to come from the hiding itself. Without it
    // the axis would stay at 0.8 and the character would keep walking.
    k.stick->setActive(false);  // the level controller hides the controls
    k.w.step(2);
    EXPECT_EQ(k.axis("Horizontal"), 0.0f);
}

TEST(TouchControls, TheLookPadWritesEachFramesTravel) {
    Controls k;
    // In screen pixels: right of the middle at x 640, so on the pad, and clear of the sprint
    // button.
    const glm::vec2 start{1000, 400};
    k.w.input->beginTouch(5, start);
    k.w.step();
    k.w.input->moveTouch(5, start + glm::vec2(10, -4) * kScale);
    // Exactly two steps: the first handles the movement and the second makes it readable. The axis
    // is travel per frame, with 20 canvas units giving 1, so 10 gives 0.5 and -4 gives -0.2. One
    // more step and it would already be zero again.
    k.w.step(2);
    EXPECT_NEAR(k.axis("LookX"), 0.5f, 1e-4f);
    EXPECT_NEAR(k.axis("LookY"), -0.2f, 1e-4f);
    k.w.step();  // no travel in the frame before
    EXPECT_EQ(k.axis("LookX"), 0.0f);
    EXPECT_EQ(k.axis("LookY"), 0.0f);
}

// Keys and raw controller axes to apply together, with the axes and the full set of buttons they
// should produce. A button not listed in held is expected to be up.
struct KeyCase {
    const char* name;
    std::vector<const char*> keys;
    std::vector<std::pair<const char*, float>> axes;  // set by the window before the frame
    float horizontal, vertical;
    std::vector<const char*> held;  // buttons held
};

class DesktopMapping : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DesktopMapping, KeysAndControllerReachTheSameNames) {
    const KeyCase& c = GetParam();
    Controls k;
    for (const char* key : c.keys) k.w.input->setKey(key, true);
    for (auto [name, value] : c.axes) k.w.input->setAxis(name, value);
    k.w.step(2);
    EXPECT_NEAR(k.axis("Horizontal"), c.horizontal, 1e-4f);
    EXPECT_NEAR(k.axis("Vertical"), c.vertical, 1e-4f);
    for (const char* button : {"Sprint", "Eating", "Jump", "Fire1"}) {
        // Compared as std::string because comparing two const char* would compare addresses, not
        // text.
        const bool want = std::find_if(c.held.begin(), c.held.end(),
                                       [&](const char* b) { return std::string(b) == button; }) != c.held.end();
        EXPECT_EQ(k.w.world.input().button(button), want) << button;
    }
    // Letting go of everything lets go of the names too.
    for (const char* key : c.keys) k.w.input->setKey(key, false);
    for (auto [name, value] : c.axes) k.w.input->setAxis(name, 0.0f);
    k.w.step(2);
    EXPECT_EQ(k.axis("Horizontal"), 0.0f);
    for (const char* button : {"Sprint", "Eating", "Jump", "Fire1"}) EXPECT_FALSE(k.w.world.input().button(button));
}

// Keys give whole values on each axis, so back and left is (-1, -1) and is not shortened like the
// stick's diagonal. Opposite keys sum to 0. A controller value of 0.1 is dropped as dead zone
// while 0.6 passes unchanged, and a pressed key replaces the controller's -0.5 instead of adding
// to it.
INSTANTIATE_TEST_SUITE_P(
    Ui, DesktopMapping,
    ::testing::Values(KeyCase{"Forward", {"W"}, {}, 0, 1, {}}, KeyCase{"BackAndLeft", {"Down", "A"}, {}, -1, -1, {}},
                      KeyCase{"LeftAndRightCancel", {"A", "D"}, {}, 0, 0, {}},
                      KeyCase{"RunForward", {"Up", "Shift"}, {}, 0, 1, {"Sprint"}},
                      KeyCase{"Eat", {"E"}, {}, 0, 0, {"Eating"}}, KeyCase{"Jump", {"Space"}, {}, 0, 0, {"Jump"}},
                      KeyCase{"FireWithTheMouse", {"MouseLeft"}, {}, 0, 0, {"Fire1"}},
                      KeyCase{"FireWithCtrl", {"Ctrl"}, {}, 0, 0, {"Fire1"}},
                      KeyCase{"NPassesThrough", {"N"}, {}, 0, 0, {}},
                      KeyCase{"ControllerStick", {}, {{"PadLeftX", 0.6f}, {"PadLeftY", -0.4f}}, 0.6f, -0.4f, {}},
                      KeyCase{"ControllerDeadZone", {}, {{"PadLeftX", 0.1f}}, 0, 0, {}},
                      KeyCase{"KeysWinOverTheController", {"D"}, {{"PadLeftX", -0.5f}}, 1, 0, {}},
                      KeyCase{"ControllerButtons", {"PadA", "PadX"}, {}, 0, 0, {"Jump", "Fire1"}}),
    CaseName());

TEST(TouchControls, AFingerOnTheStickWinsOverTheKeys) {
    Controls k;
    k.w.input->setKey("D", true);
    k.w.step(2);
    ASSERT_EQ(k.axis("Horizontal"), 1.0f);
    const glm::vec2 c = k.w.centre(*k.stick);
    k.w.input->beginTouch(1, c);
    k.w.step();
    k.w.input->moveTouch(1, c - glm::vec2(40, 0) * kScale);
    k.w.step(2);
    // The finger replaces the key's value: 40 units left is -0.4, where a sum with the held key
    // would give 0.6.
    EXPECT_NEAR(k.axis("Horizontal"), -0.4f, 1e-4f);
    k.w.input->endTouch(1, c);
    k.w.step(2);
    EXPECT_EQ(k.axis("Horizontal"), 1.0f) << "the key is still held";
}

TEST(TouchControls, AnIdleKitLeavesOtherSourcesAlone) {
    Controls k;
    k.w.input->setAxis("Horizontal", 0.3f);
    k.w.input->setButton("Jump", true);
    // Several steps, so that a kit writing zeros every frame while nothing touches it would have
    // overwritten the 0.3 and the held Jump by now.
    k.w.step(5);
    EXPECT_FLOAT_EQ(k.axis("Horizontal"), 0.3f);
    EXPECT_TRUE(k.w.world.input().button("Jump"));
}

}  // namespace
