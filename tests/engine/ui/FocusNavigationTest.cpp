// Keyboard and controller operation of popups through the input layer: the
// focus moves with the arrows, the d-pad and the stick, confirm presses it,
// back presses the group's back button, the topmost group is the one that
// hears, and the keys a menu takes never reach the player's controls.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AssetRegistry.h"
#include "engine/ui/ButtonShortcut.h"
#include "engine/ui/FocusGroup.h"
#include "engine/ui/UiFocus.h"
#include "UiTestWorld.h"

using namespace uitest;
using engine::Button;
using engine::FocusGroup;
using engine::Object;

namespace {

// A popup of five buttons, laid out as on a pause screen:
//            [Top]
//   [Left]  [Middle]  [Right]
//           [Bottom]
struct Popup {
    // The world owns each object and component that the pointers below refer to, so they are good
    // only as long as this Popup lives.
    UiWorld w;
    Object* panel = nullptr;
    FocusGroup* group = nullptr;
    std::vector<std::string> clicks;

    // The final step lets the group take the focus, so a test can read focused() right after
    // construction. With navigation off, the same five buttons act as in-play ones: the arrows and
    // confirm keys do nothing, and only Back and PadStart reach the back button.
    explicit Popup(bool navigation = true) {
        Object& canvas = w.canvas("Canvas");
        panel = &w.element(canvas, "Popup", {0, 0}, {1200, 800});
        // The order of these calls is the order Tab follows and the order searched for a first
        // usable button. Positions are offsets from the panel's centre with y growing upwards, so
        // Top sits at +200.
        add("Top", {0, 200});
        add("Left", {-350, 0});
        add("Middle", {0, 0});
        add("Right", {350, 0});
        add("Bottom", {0, -200});
        group = &panel->addComponent<FocusGroup>();
        group->FirstSelected = button("Middle");
        group->BackButton = button("Bottom");
        group->Navigation = navigation;
        w.step();
    }
    // The lookup result is used at once, so the name must be one that add() has created.
    Button* button(const std::string& name) { return w.world.findByPath("Canvas/Popup/" + name)->getComponent<Button>(); }
    void add(const std::string& name, glm::vec2 at) {
        Object& o = w.imageElement(*panel, name, at, {240, 100});
        // The listener keeps its own copy of the name, because the reference passed in may be gone
        // by the time of a click. It also holds this, so a Popup must not be copied or moved once
        // built.
        o.addComponent<Button>().OnClick.addListener([this, name] { clicks.push_back(name); });
    }
    engine::UiFocus& focus() { return *engine::UiFocus::of(w.world); }
    // Text instead of a pointer makes a failed comparison readable and gives "no focus" a value of
    // its own.
    std::string focused() {
        Button* b = focus().focused();
        return b ? b->object().name() : "(none)";
    }
    // A key down for a frame, then up for a frame: a press as the window reports one.
    void press(const std::string& key) {
        // Both steps are needed: the first lets a frame see the key down, the second lets one see
        // it up. Without the second, two presses of Left in a row would look like one long hold.
        w.input->setKey(key, true);
        w.step();
        w.input->setKey(key, false);
        w.step();
    }
    // The stick stays where it was put until the next call, so a test has to push it back to {0,
    // 0} to let go of it.
    void pushStick(glm::vec2 v) {
        w.input->setAxis("PadLeftX", v.x);
        w.input->setAxis("PadLeftY", v.y);
        w.step();
    }
};

// The keys are pressed in turn, beginning with the focus on Middle; focused names the button that
// should hold it after the last one.
struct MoveCase {
    const char* name;
    std::vector<std::string> keys;
    const char* focused;
};

class FocusMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(FocusMoves, ToTheNearestButtonThatWay) {
    Popup p;
    // The expected names in the table hold only for a start at Middle, so a wrong start ends the
    // case here.
    ASSERT_EQ(p.focused(), "Middle");
    for (const std::string& key : GetParam().keys) p.press(key);
    EXPECT_EQ(p.focused(), GetParam().focused);
    // The message is built only when the expectation fails, which means clicks has an entry, so
    // front() is not called on an empty vector.
    EXPECT_TRUE(p.clicks.empty()) << "moving the focus pressed " << p.clicks.front();
}

// StraightAhead ends with a move from Middle, where Top and Bottom are 200 away and Right is 350,
// yet Right wins because it lies in the direction pressed. Tab three times from Middle goes to
// Right, Bottom and then round to Top. Down from Top stops at Middle, 200 away, not at Bottom, 400
// away.
INSTANTIATE_TEST_SUITE_P(
    Ui, FocusMoves,
    ::testing::Values(MoveCase{"NothingPressedFocusesTheFirstSelected", {}, "Middle"},
                      MoveCase{"UpArrow", {"Up"}, "Top"},
                      MoveCase{"DownArrow", {"Down"}, "Bottom"},
                      MoveCase{"LeftArrow", {"Left"}, "Left"},
                      MoveCase{"RightArrow", {"Right"}, "Right"},
                      MoveCase{"PadUp", {"PadUp"}, "Top"},
                      MoveCase{"PadDown", {"PadDown"}, "Bottom"},
                      MoveCase{"PadLeft", {"PadLeft"}, "Left"},
                      MoveCase{"PadRight", {"PadRight"}, "Right"},
                      MoveCase{"NoButtonFurtherStaysPut", {"Left", "Left"}, "Left"},
                      MoveCase{"StraightAheadBeatsNearerToTheSide", {"Left", "Right", "Right"}, "Right"},
                      MoveCase{"BackTheWayItCame", {"Up", "Down"}, "Middle"},
                      MoveCase{"TabGoesInOrderAndWraps", {"Tab", "Tab", "Tab"}, "Top"}),
    CaseName());

TEST(FocusNavigation, TheStickStepsOncePerPush) {
    Popup p;
    p.pushStick({0.0f, 0.9f});
    EXPECT_EQ(p.focused(), "Top");
    p.pushStick({0.0f, -0.9f});  // flicked over to the other side in one frame: one step back
    EXPECT_EQ(p.focused(), "Middle");
    for (int i = 0; i < 30; ++i) p.pushStick({0.0f, -0.9f});  // held: no repeat
    EXPECT_EQ(p.focused(), "Middle");
    // Centring the stick ends the push. Without it the next -0.9 would count as the same hold, and
    // the focus would stay on Middle instead of reaching Bottom.
    p.pushStick({0.0f, 0.0f});
    p.pushStick({0.0f, -0.9f});
    EXPECT_EQ(p.focused(), "Bottom");
}

// navigation goes to the Popup constructor, and clicked is the full list of buttons expected to
// fire, in order; an empty list means that none may.
struct PressCase {
    const char* name;
    bool navigation;
    std::vector<std::string> keys;
    std::vector<std::string> clicked;
};

class FocusPresses : public ::testing::TestWithParam<PressCase> {};

TEST_P(FocusPresses, ConfirmAndBack) {
    Popup p(GetParam().navigation);
    for (const std::string& key : GetParam().keys) p.press(key);
    EXPECT_EQ(p.clicks, GetParam().clicked);
}

// The flag swaps two pad buttons: with navigation PadB presses Bottom and PadStart does nothing,
// without it PadStart presses Bottom and PadB does nothing. In BackIgnoresTheFocus the focus is on
// Top by then, but Back goes to the group's BackButton.
INSTANTIATE_TEST_SUITE_P(
    Ui, FocusPresses,
    ::testing::Values(
        PressCase{"ReturnPressesTheFocused", true, {"Return"}, {"Middle"}},
        PressCase{"SpacePressesTheFocused", true, {"Space"}, {"Middle"}},
        PressCase{"PadAPressesTheFocused", true, {"PadA"}, {"Middle"}},
        PressCase{"ConfirmAfterAMove", true, {"Right", "Return"}, {"Right"}},
        PressCase{"EscapeGoesBack", true, {"Back"}, {"Bottom"}},
        PressCase{"PadBGoesBack", true, {"PadB"}, {"Bottom"}},
        PressCase{"BackIgnoresTheFocus", true, {"Up", "Back"}, {"Bottom"}},
        PressCase{"OtherKeysPressNothing", true, {"W", "E", "PadX", "PadStart"}, {}},
        // The in-play buttons: only Escape (or the controller's back) and start are heard.
        PressCase{"InPlayEscapePresses", false, {"Back"}, {"Bottom"}},
        PressCase{"InPlayStartPresses", false, {"PadStart"}, {"Bottom"}},
        PressCase{"InPlayConfirmKeysAreThePlayers", false, {"Return", "Space", "PadA", "PadB", "Up"}, {}}),
    CaseName());

TEST(FocusNavigation, HeldConfirmPressesOnce) {
    Popup p;
    p.w.input->setKey("Return", true);
    // Twenty frames with the key down, where press() gives one, would show a repeat as extra
    // entries in clicks.
    p.w.step(20);
    p.w.input->setKey("Return", false);
    p.w.step();
    EXPECT_EQ(p.clicks, std::vector<std::string>{"Middle"});
}

TEST(FocusNavigation, FocusSkipsButtonsThatCannotBePressed) {
    Popup p;
    // Two ways of being unusable are set up: Middle stays visible but refuses presses, Top is gone
    // altogether. Middle is also FirstSelected, so the group must fall back on the button order,
    // where Left comes next after Top.
    p.button("Middle")->setInteractable(false);
    p.button("Top")->object().setActive(false);
    p.w.step();
    EXPECT_EQ(p.focused(), "Left") << "the first usable button in order";
    p.press("Up");
    EXPECT_EQ(p.focused(), "Left") << "the hidden Top is not a place to go";
    // Bottom is usable, also lies to the right and is nearer to Left (about 403 against 700), but
    // Right is level with Left and so takes the move.
    p.press("Right");
    EXPECT_EQ(p.focused(), "Right") << "past the unusable Middle";
    // Left and Bottom are what remains usable, and Left comes first in the order.
    p.button("Right")->object().setActive(false);
    p.w.step();
    EXPECT_EQ(p.focused(), "Left") << "a focused button that goes hands the focus on";
}

TEST(FocusNavigation, TheTopmostGroupHearsTheKeys) {
    Popup p;
    // A second popup on a canvas above, and a third one on the first canvas, opened later.
    Object& upper = p.w.canvas("Upper", 5);
    Object& dialog = p.w.element(upper, "Dialog", {0, 0}, {600, 400});
    Object& yes = p.w.imageElement(dialog, "Yes", {0, 0}, {200, 100});
    int yesClicks = 0;
    yes.addComponent<Button>().OnClick.addListener([&] { ++yesClicks; });
    // No FirstSelected is set here, so the focus goes to the first usable button, Yes.
    auto& dialogGroup = dialog.addComponent<FocusGroup>();
    p.w.step();
    EXPECT_EQ(p.focus().top(), &dialogGroup);
    EXPECT_EQ(p.focused(), "Yes");
    p.press("Return");
    EXPECT_EQ(yesClicks, 1);
    EXPECT_TRUE(p.clicks.empty());

    // The step after the change is what lets the choice of the top group be made again.
    dialog.setActive(false);
    p.w.step();
    EXPECT_EQ(p.focus().top(), p.group);
    EXPECT_EQ(p.focused(), "Middle") << "the group below takes the keys back, from its first button";

    // This group shares its canvas with the popup's, so canvas order cannot decide between them
    // and the time of opening does.
    Object& later = p.w.element(*p.w.world.findByPath("Canvas"), "Later", {0, 0}, {400, 300});
    Object& ok = p.w.imageElement(later, "Ok", {0, 0}, {200, 100});
    ok.addComponent<Button>();
    auto& laterGroup = later.addComponent<FocusGroup>();
    p.w.step();
    EXPECT_EQ(p.focus().top(), &laterGroup) << "on one canvas the group opened last is on top";

    // With Dialog and Later both inactive, the popup's group would be on top again, so a null top
    // can only come from the disabled canvas.
    later.setActive(false);
    p.w.world.findByPath("Canvas")->getComponent<engine::Canvas>()->setEnabled(false);
    p.w.step();
    EXPECT_EQ(p.focus().top(), nullptr) << "a hidden canvas hides its groups";
    // Back would press Bottom if the popup's group still listened.
    p.press("Back");
    EXPECT_TRUE(p.clicks.empty());
}

TEST(FocusNavigation, FocusLossPressesTheBackButtonOfAGroupThatAsks) {
    Popup p(false);
    p.group->PauseOnFocusLoss = true;
    // The hook is called directly and the click happens inside the call, so no step is needed
    // before looking at clicks.
    p.group->onApplicationFocus(true);
    EXPECT_TRUE(p.clicks.empty()) << "coming back changes nothing";
    p.group->onApplicationFocus(false);
    EXPECT_EQ(p.clicks, std::vector<std::string>{"Bottom"});

    // A fresh popup leaves PauseOnFocusLoss at its default and starts with an empty click list.
    Popup q(false);
    q.group->onApplicationFocus(false);
    EXPECT_TRUE(q.clicks.empty()) << "without PauseOnFocusLoss";
}

TEST(FocusNavigation, ShortcutsPressTheirButtonOnlyWhileNoMenuHasTheKeys) {
    UiWorld w;
    Object& canvas = w.canvas("Canvas");
    auto clicks = std::make_shared<int>(0);
    Object& action = w.button(canvas, "Action", {300, 0}, {200, 200}, clicks);
    // Either key alone presses the button; the loop below presses each once, which makes two
    // clicks.
    action.addComponent<engine::ButtonShortcut>().Keys = {"F", "PadY"};
    w.step();
    for (const char* key : {"F", "PadY"}) {
        w.input->setKey(key, true);
        w.step();
        w.input->setKey(key, false);
        w.step();
    }
    EXPECT_EQ(*clicks, 2);

    // The popup spans x from -500 to -100 and Action from 200 to 400, so nothing covers the
    // button. The open FocusGroup alone keeps F from it.
    Object& popup = w.element(canvas, "Popup", {-300, 0}, {400, 300});
    w.imageElement(popup, "Ok", {0, 0}, {200, 100}).addComponent<Button>();
    popup.addComponent<FocusGroup>();
    w.step();
    w.input->setKey("F", true);
    w.step();
    w.input->setKey("F", false);
    w.step();
    EXPECT_EQ(*clicks, 2) << "a menu is open";

    // Closing the popup first leaves the button's own state as the one reason for F to do nothing.
    popup.setActive(false);
    action.getComponent<Button>()->setInteractable(false);
    w.step();
    w.input->setKey("F", true);
    w.step();
    w.input->setKey("F", false);
    w.step();
    EXPECT_EQ(*clicks, 2) << "the button cannot be pressed";
}

TEST(FocusNavigation, KeysAMenuTookStayItsUntilLetGo) {
    Popup p;
    // This reference is used after the panel is switched off, so it must not depend on the popup
    // being open.
    engine::UiFocus& focus = p.focus();
    EXPECT_TRUE(focus.ownsKey("W")) << "while a menu is open every key is the menu's";
    EXPECT_TRUE(focus.ownsSticks());
    p.w.input->setKey("Space", true);
    p.w.step();  // Space presses Middle, which closes the popup
    ASSERT_EQ(p.clicks, std::vector<std::string>{"Middle"});
    // The click listener only records the name, so the test closes the panel itself while Space is
    // still down. Five frames then show that the key stays taken for as long as it is held, not
    // just for the frame after closing.
    p.panel->setActive(false);
    p.w.step(5);
    EXPECT_TRUE(focus.ownsKey("Space")) << "the Space that closed the popup is still held";
    EXPECT_FALSE(focus.ownsKey("W"));
    EXPECT_FALSE(focus.ownsSticks());
    p.w.input->setKey("Space", false);
    p.w.step();
    EXPECT_FALSE(focus.ownsKey("Space"));
}

TEST(FocusNavigation, AKeyHeldThroughASceneLoadActsOnlyOnceLetGoAndPressedAgain) {
    UiWorld w;
    // The fixtures folder has to be a root before loadSceneNow can find CoreBasic in it.
    w.world.assets().addRootFront(std::string(VELMORRA_TEST_FIXTURES) + "/core");
    w.input->setKey("W", true);
    w.step();
    engine::UiFocus& focus = *engine::UiFocus::of(w.world);
    // No menu is open, so W belongs to the player until the load; the change seen below comes from
    // the load alone.
    EXPECT_FALSE(focus.ownsKey("W"));
    ASSERT_TRUE(w.world.loadSceneNow("CoreBasic"));
    w.step(3);
    EXPECT_TRUE(focus.ownsKey("W"));
    w.input->setKey("W", false);
    w.step();
    EXPECT_FALSE(focus.ownsKey("W"));
}

TEST(InputDevice, FollowsTheDeviceUsedLast) {
    UiWorld w;
    engine::Input& in = w.world.input();
    EXPECT_EQ(in.lastDevice(), engine::InputDevice::KeyboardMouse);
    struct Step {
        std::function<void()> act;
        engine::InputDevice device;
        const char* what;
    };
    // The steps build on each other and nothing is let go: PadA is still down when W arrives, and
    // the stick is still at 0.8 when the finger and the mouse follow. What counts is the newest
    // input. Back keeps whichever device was current, here the controller, and 0.3 on the stick is
    // too little to take over from the keyboard. Pointer id 0 is the mouse, 1 a finger.
    const Step steps[] = {
        {[&] { w.input->setKey("PadA", true); }, engine::InputDevice::Controller, "a controller button"},
        {[&] { w.input->setKey("Back", true); }, engine::InputDevice::Controller, "Back could be either"},
        {[&] { w.input->setKey("W", true); }, engine::InputDevice::KeyboardMouse, "a key"},
        {[&] { w.input->setAxis("PadLeftX", 0.3f); }, engine::InputDevice::KeyboardMouse, "a stick barely moved"},
        {[&] { w.input->setAxis("PadLeftX", 0.8f); }, engine::InputDevice::Controller, "a stick pushed"},
        {[&] { w.input->beginTouch(1, {100, 100}); }, engine::InputDevice::Touch, "a finger"},
        {[&] { w.input->beginTouch(0, {100, 100}); }, engine::InputDevice::KeyboardMouse, "the mouse"},
    };
    for (const Step& s : steps) {
        s.act();
        w.step();
        EXPECT_EQ(in.lastDevice(), s.device) << s.what;
    }
}

}  // namespace
