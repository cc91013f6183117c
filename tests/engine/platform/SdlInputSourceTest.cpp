// SDL events as the engine sees them, without a window: events are made by
// hand and handed to the input source, and the world's input is read after
// the input step.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/SdlInputSource.h"
#include "support/SdlEvents.h"

using engine::TouchPhase;
using engine::platform::SdlInputSource;
using namespace sdltest;

namespace {

// Events passed to the source's handle() show up in the world's input only after frame() has
// stepped the world, so each test feeds events, runs a frame and then reads. The screen is set
// before the first event because positions are converted with it: one point is two pixels here.
struct Rig {
    engine::World world;
    std::shared_ptr<SdlInputSource> source = std::make_shared<SdlInputSource>();
    Rig() {
        // A high-density window: 640 x 360 points, 1280 x 720 pixels.
        source->setScreen({640, 360}, {1280, 720});
        world.addInputSource(source);
    }
    engine::Input& in() { return world.input(); }
    void frame() { world.step(1.0 / 60.0); }
    // Returns null when no touch has this id, which is how the tests see that a touch is gone. The
    // pointer leads into the input's own list, so the tests look it up again after each frame
    // rather than keep it.
    const engine::Touch* touch(int id) {
        for (const auto& t : in().touches())
            if (t.id == id) return &t;
        return nullptr;
    }
};

TEST(SdlInput, TheMouseIsTouchZeroInPixelsFromTheBottomLeft) {
    Rig r;
    r.source->handle(mouseButton(true, SDL_BUTTON_LEFT, 100, 50));
    r.frame();
    const engine::Touch* t = r.touch(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->phase, TouchPhase::Began);
    // Points become pixels and y is flipped: x is 100 * 2 = 200, and y is 720 - 50 * 2 = 620.
    EXPECT_EQ(t->position, glm::vec2(200, 620));
    EXPECT_TRUE(r.in().keyDown("MouseLeft"));
    r.source->handle(mouseMotion(110, 50, 10, 0));
    r.frame();
    ASSERT_NE(r.touch(0), nullptr);
    EXPECT_EQ(r.touch(0)->phase, TouchPhase::Moved);
    EXPECT_EQ(r.touch(0)->position, glm::vec2(220, 620));
    r.source->handle(mouseButton(false, SDL_BUTTON_LEFT, 110, 50));
    r.frame();
    ASSERT_NE(r.touch(0), nullptr);
    // An ended touch stays listed for one frame so that the game can see it end. It is gone only
    // after the next frame, as the last check shows.
    EXPECT_EQ(r.touch(0)->phase, TouchPhase::Ended);
    EXPECT_TRUE(r.in().keyUp("MouseLeft"));
    r.frame();
    EXPECT_EQ(r.touch(0), nullptr);
}

// All three events arrive before the first frame. If they were applied at once, the button would
// be up again before the game read it and the click would be lost, so the release has to wait for
// the second frame.
TEST(SdlInput, AClickWithinOneFrameIsSeenDownForAFrameThenUp) {
    Rig r;
    r.source->handle(mouseButton(true, SDL_BUTTON_LEFT, 10, 10));
    r.source->handle(mouseMotion(12, 10, 2, 0));
    r.source->handle(mouseButton(false, SDL_BUTTON_LEFT, 12, 10));
    r.frame();
    ASSERT_NE(r.touch(0), nullptr);
    EXPECT_EQ(r.touch(0)->phase, TouchPhase::Began);
    EXPECT_TRUE(r.in().key("MouseLeft"));
    r.frame();
    ASSERT_NE(r.touch(0), nullptr);
    EXPECT_EQ(r.touch(0)->phase, TouchPhase::Ended);
    // The release position, (12, 10) in points, is x 24 and y 720 - 20 = 700. The move made within
    // the click is not lost.
    EXPECT_EQ(r.touch(0)->position, glm::vec2(24, 700));
    EXPECT_FALSE(r.in().key("MouseLeft"));
}

TEST(SdlInput, EachFingerIsItsOwnTouchAndFreedIdsAreReused) {
    Rig r;
    // SDL gives finger positions as fractions of the window with y pointing down. For the second
    // finger, (0.75, 0.25) becomes x 0.75 * 1280 = 960 and y 720 - 0.25 * 720 = 540.
    r.source->handle(finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f));
    r.source->handle(finger(SDL_FINGERDOWN, 78, 0.75f, 0.25f));
    r.frame();
    ASSERT_NE(r.touch(1), nullptr);
    ASSERT_NE(r.touch(2), nullptr);
    EXPECT_EQ(r.touch(1)->position, glm::vec2(320, 360));
    EXPECT_EQ(r.touch(2)->position, glm::vec2(960, 540));
    EXPECT_EQ(r.touch(0), nullptr) << "fingers never pose as the mouse";
    r.source->handle(finger(SDL_FINGERUP, 77, 0.25f, 0.5f));
    r.frame();
    EXPECT_EQ(r.touch(1)->phase, TouchPhase::Ended);
    // A finger that sent no event this frame is still reported, as Stationary, and keeps its id
    // when another finger lifts.
    EXPECT_EQ(r.touch(2)->phase, TouchPhase::Stationary);
    // Finger 77 ended in the frame before, so its id 1 is free and goes to this new finger. SDL's
    // own finger numbers never reach the game.
    r.source->handle(finger(SDL_FINGERDOWN, 99, 0.5f, 0.5f));
    r.frame();
    ASSERT_NE(r.touch(1), nullptr);
    EXPECT_EQ(r.touch(1)->phase, TouchPhase::Began);
    // Fingers 78 and 99. The lifted one must not be counted any more.
    EXPECT_EQ(r.source->fingersDown(), 2u);
}

TEST(SdlInput, KeysGetTheNamesTheGameReads) {
    // Several keys may share one name: both Shift keys are "Shift", and Escape and Android's back
    // key are both "Back", so the game needs one check for each pair.
    const std::vector<std::pair<SDL_Keycode, std::string>> table = {
        {SDLK_w, "W"},       {SDLK_a, "A"},       {SDLK_e, "E"},          {SDLK_n, "N"},        {SDLK_t, "T"},
        {SDLK_LSHIFT, "Shift"}, {SDLK_RSHIFT, "Shift"}, {SDLK_LCTRL, "Ctrl"}, {SDLK_SPACE, "Space"},
        {SDLK_UP, "Up"},     {SDLK_LEFT, "Left"}, {SDLK_ESCAPE, "Back"}, {SDLK_AC_BACK, "Back"}, {SDLK_F3, "F3"},
        {SDLK_3, "3"},       {SDLK_CAPSLOCK, ""}};
    for (const auto& [sym, name] : table) EXPECT_EQ(SdlInputSource::keyName(sym), name) << SDL_GetKeyName(sym);
}

TEST(SdlInput, KeyRepeatsAreNotNewPresses) {
    Rig r;
    r.source->handle(key(true, SDLK_t));
    r.frame();
    EXPECT_TRUE(r.in().keyDown("T"));
    // The last argument marks the event as an automatic repeat, which SDL sends while a key is
    // held. The key must stay held without keyDown firing again.
    r.source->handle(key(true, SDLK_t, true));
    r.frame();
    EXPECT_TRUE(r.in().key("T"));
    EXPECT_FALSE(r.in().keyDown("T"));
    r.source->handle(key(false, SDLK_t));
    r.frame();
    EXPECT_TRUE(r.in().keyUp("T"));
}

TEST(SdlInput, AControllersSticksGrowUpAndRightAndItsButtonsAreKeys) {
    Rig r;
    auto axis = [&](Uint8 which, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = which;
        e.caxis.value = value;
        r.source->handle(e);
    };
    // SDL counts stick values downwards, so y changes sign. Both ends must reach exactly 1
    // although the range is uneven, -32768 to 32767: dividing the second by 32768 would give
    // 0.99997 and fail the float comparison on PadRightY.
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up
    axis(SDL_CONTROLLER_AXIS_LEFTX, 16384);
    axis(SDL_CONTROLLER_AXIS_RIGHTY, 32767);  // pulled down
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    r.source->handle(b);
    r.frame();
    EXPECT_FLOAT_EQ(r.in().axis("PadLeftY"), 1.0f);
    EXPECT_NEAR(r.in().axis("PadLeftX"), 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(r.in().axis("PadRightY"), -1.0f);
    EXPECT_TRUE(r.in().keyDown("PadA"));
    // The names can be asked for without an input source, so these buttons need no event.
    EXPECT_EQ(SdlInputSource::padButtonName(SDL_CONTROLLER_BUTTON_LEFTSTICK), "PadLeftStick");
    EXPECT_EQ(SdlInputSource::padButtonName(SDL_CONTROLLER_BUTTON_B), "PadB");
    EXPECT_EQ(SdlInputSource::padButtonName(SDL_CONTROLLER_BUTTON_X), "PadX");
}

// Two controllers (7 and 9) at once, or one pulled out: what the game reads after each line of events.
struct PadCase {
    const char* name;
    // All are handled in this order before a single frame, so the expected values describe the
    // state after the last one and not the steps between.
    std::vector<SDL_Event> events;
    float leftY;   // "PadLeftY" afterwards
    bool aHeld;    // "PadA" down afterwards
};

class SdlTwoPads : public ::testing::TestWithParam<PadCase> {};

TEST_P(SdlTwoPads, AreMergedAndAPadPulledOutLetsGo) {
    const PadCase& c = GetParam();
    Rig r;
    for (const SDL_Event& e : c.events) r.source->handle(e);
    r.frame();
    EXPECT_NEAR(r.in().axis("PadLeftY"), c.leftY, 1e-3f);
    EXPECT_EQ(r.in().key("PadA"), c.aHeld);
}

// As "PadLeftY" these are 1.0, -0.5 and about 0.03. The last is a stick not quite at rest, far
// below a real push.
constexpr Sint16 kUp = -32768, kHalfDown = 16384, kDrift = -900;

// Each pad's state has to be kept apart for these to hold. In the first case the drift comes last,
// so letting the newest event win would give 0.03 instead of 1. In the second, -0.5 and 1.0 give
// 1.0: the larger size wins, sign aside, and nothing is summed. Once pad 9 is back at rest, pad
// 7's -0.5 shows again without a new event from pad 7. The same goes for buttons, which stay down
// until the last pad holding them lets go or is removed.
INSTANTIATE_TEST_SUITE_P(
    Platform, SdlTwoPads,
    ::testing::Values(
        PadCase{"ARestingPadsDriftLeavesTheOtherPadsPush",
                {padAxis(7, SDL_CONTROLLER_AXIS_LEFTY, kUp), padAxis(9, SDL_CONTROLLER_AXIS_LEFTY, kDrift)}, 1.0f, false},
        PadCase{"TheFurthestPushWins",
                {padAxis(7, SDL_CONTROLLER_AXIS_LEFTY, kHalfDown), padAxis(9, SDL_CONTROLLER_AXIS_LEFTY, kUp)}, 1.0f, false},
        PadCase{"BackToRestOnOneLeavesTheOther",
                {padAxis(7, SDL_CONTROLLER_AXIS_LEFTY, kHalfDown), padAxis(9, SDL_CONTROLLER_AXIS_LEFTY, kUp),
                 padAxis(9, SDL_CONTROLLER_AXIS_LEFTY, 0)}, -0.5f, false},
        PadCase{"AButtonIsHeldWhileEitherHoldsIt",
                {padButton(7, SDL_CONTROLLER_BUTTON_A, true), padButton(9, SDL_CONTROLLER_BUTTON_A, true),
                 padButton(9, SDL_CONTROLLER_BUTTON_A, false)}, 0.0f, true},
        PadCase{"AndUpWhenBothLetGo",
                {padButton(7, SDL_CONTROLLER_BUTTON_A, true), padButton(9, SDL_CONTROLLER_BUTTON_A, true),
                 padButton(9, SDL_CONTROLLER_BUTTON_A, false), padButton(7, SDL_CONTROLLER_BUTTON_A, false)}, 0.0f, false},
        PadCase{"PulledOutMidPushAndPressLetsGoOfBoth",
                {padAxis(7, SDL_CONTROLLER_AXIS_LEFTY, kUp), padButton(7, SDL_CONTROLLER_BUTTON_A, true), padRemoved(7)},
                0.0f, false},
        PadCase{"PulledOutTheOtherPadKeepsItsPushAndPress",
                {padAxis(7, SDL_CONTROLLER_AXIS_LEFTY, kUp), padButton(7, SDL_CONTROLLER_BUTTON_A, true),
                 padAxis(9, SDL_CONTROLLER_AXIS_LEFTY, kHalfDown), padButton(9, SDL_CONTROLLER_BUTTON_A, true),
                 padRemoved(7)}, -0.5f, true},
        PadCase{"AnUnknownPadPulledOutChangesNothingHeld",
                {padAxis(7, SDL_CONTROLLER_AXIS_LEFTY, kUp), padButton(7, SDL_CONTROLLER_BUTTON_A, true), padRemoved(3)},
                1.0f, true},
        PadCase{"LosingFocusLetsGoOfEveryPad",
                {padAxis(7, SDL_CONTROLLER_AXIS_LEFTY, kUp), padButton(9, SDL_CONTROLLER_BUTTON_A, true),
                 windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}, 0.0f, false}),
    [](const ::testing::TestParamInfo<PadCase>& info) { return std::string(info.param.name); });

TEST(SdlInput, APadLetGoOfByFocusLossPressesAfreshOnlyWhenPressedAgain) {
    Rig r;
    r.source->handle(padButton(7, SDL_CONTROLLER_BUTTON_A, true));
    r.frame();
    r.source->handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    r.frame();
    EXPECT_FALSE(r.in().key("PadA"));
    // The source has already dropped this press, so the release finds nothing held. Neither it nor
    // the returning focus may bring the press back.
    r.source->handle(padButton(7, SDL_CONTROLLER_BUTTON_A, false));  // let go while away
    r.source->handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    r.frame();
    EXPECT_FALSE(r.in().key("PadA"));
    r.source->handle(padButton(7, SDL_CONTROLLER_BUTTON_A, true));
    r.frame();
    EXPECT_TRUE(r.in().keyDown("PadA"));
}

TEST(SdlInput, APressTheOverlayTakesNeverBecomesATouch) {
    Rig r;
    // The filter gets the position in pixels, as the game sees it, and returns true to keep a
    // press from the game.
    r.source->pressFilter = [](glm::vec2 p) { return p.x > 1000; };
    r.source->handle(mouseButton(true, SDL_BUTTON_LEFT, 600, 10));  // x 1200 pixels: the overlay's
    // 0.9 of 1280 is x 1152, beyond the limit of 1000, so this press is taken as well.
    r.source->handle(finger(SDL_FINGERDOWN, 5, 0.9f, 0.5f));
    r.frame();
    EXPECT_TRUE(r.in().touches().empty());
    EXPECT_FALSE(r.in().key("MouseLeft"));
    // The releases are at x 200 and x 128, outside the overlay's part. They must still be
    // swallowed, because the press decides who owns the touch; otherwise the game would see an end
    // without a beginning.
    r.source->handle(mouseButton(false, SDL_BUTTON_LEFT, 100, 10));
    r.source->handle(finger(SDL_FINGERUP, 5, 0.1f, 0.5f));
    r.frame();
    EXPECT_TRUE(r.in().touches().empty());
    // The next press elsewhere is the game's.
    r.source->handle(mouseButton(true, SDL_BUTTON_LEFT, 100, 10));
    r.frame();
    EXPECT_NE(r.touch(0), nullptr);
}

TEST(SdlInput, LosingFocusLetsGoOfKeysAndTouchesAndSaysSo) {
    Rig r;
    std::vector<bool> focus;
    r.source->onFocus = [&](bool f) { focus.push_back(f); };
    r.source->handle(key(true, SDLK_w));
    r.source->handle(mouseButton(true, SDL_BUTTON_LEFT, 10, 10));
    r.frame();
    ASSERT_TRUE(r.in().key("W"));
    r.source->handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    r.frame();
    EXPECT_FALSE(r.in().key("W"));
    ASSERT_NE(r.touch(0), nullptr);
    // Cancelled and not Ended, so the game can tell a lost focus from a finger or button that was
    // really lifted.
    EXPECT_EQ(r.touch(0)->phase, TouchPhase::Cancelled);
    r.source->handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    // No frame has run since focus came back, so the callback is made from handle() itself and
    // does not wait for the input step.
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));
}

TEST(SdlInput, RightDragLooksAndAnIdleMouseLeavesTheLookAxesAlone) {
    Rig r;
    r.source->handle(mouseButton(true, SDL_BUTTON_RIGHT, 100, 100));
    r.source->handle(mouseMotion(104, 98, 4, -2));  // right and up, in points
    r.frame();
    // The motion of 4 points is 8 pixels. Vertically, -2 points means up in SDL, which becomes +4
    // pixels after the flip.
    EXPECT_NEAR(r.in().axis("LookX"), 8 * SdlInputSource::kMouseLookPerPixel, 1e-5f);
    EXPECT_NEAR(r.in().axis("LookY"), 4 * SdlInputSource::kMouseLookPerPixel, 1e-5f);
    EXPECT_EQ(r.touch(0), nullptr) << "the right button is no touch";
    r.frame();
    EXPECT_FLOAT_EQ(r.in().axis("LookX"), 0.0f) << "a frame without travel looks nowhere";
    // Another source's look (the look pad) is not overwritten by a mouse that does nothing.
    auto pad = std::make_shared<engine::ScriptedInput>();
    r.world.addInputSource(pad);
    // The right button is still held but the mouse has stopped. If the source wrote a zero for
    // each idle frame, it could wipe out this value; two frames are run to give that a chance to
    // show.
    pad->setAxis("LookX", 0.3f);
    r.frame();
    r.frame();
    EXPECT_FLOAT_EQ(r.in().axis("LookX"), 0.3f);
}

TEST(SdlInput, TheDesktopKeysReachTheTouchControlsNames) {
    Rig r;
    r.source->handle(key(true, SDLK_w));
    r.source->handle(key(true, SDLK_LSHIFT));
    // Three frames are run before each reading, so the test does not depend on the key reaching
    // the axis and button names within the very first one.
    for (int i = 0; i < 3; ++i) r.frame();
    EXPECT_FLOAT_EQ(r.in().axis("Vertical"), 1.0f);
    EXPECT_TRUE(r.in().button("Sprint"));
    // Only W is let go while Shift stays down, so the axis must fall back to 0 for the missing key
    // alone.
    r.source->handle(key(false, SDLK_w));
    for (int i = 0; i < 3; ++i) r.frame();
    EXPECT_FLOAT_EQ(r.in().axis("Vertical"), 0.0f);
}

}  // namespace
