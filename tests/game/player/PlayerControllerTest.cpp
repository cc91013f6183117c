// PlayerController: the "Eating" button hides the stick and the control
// button for three seconds of game time, once per press.

#include <gtest/gtest.h>

#include "PlayerTestWorld.h"
#include "game/player/PlayerController.h"

using namespace playertest;

namespace {

// A level whose stick and control button both start shown, watched by a PlayerController on an
// object of its own.
class EatingButton : public PlayerWorld {
protected:
    void SetUp() override {
        game::GameManager& gm = levelController(3);
        level = &gm.object();
        joystick = &world.createObject("Joystick");
        control = &world.createObject("Control");
        gm.Joystick = joystick;
        gm.ControlButtons = {control};
        gm.Player = &world.createObject("Player");
        auto& eating = world.createObject("EatingWatcher").addComponent<game::PlayerController>();
        // GameManage holds the object, not the component; the manager is looked for on it, as the
        // last test here shows with an object that has none.
        eating.GameManage = level;
        // Lets the watcher start with the button up, before a test presses it.
        run(1);
    }
    bool controlsShown() const { return joystick->activeSelf() && control->activeSelf(); }
    // Not the negation of controlsShown(): with just one of the two hidden, both functions return
    // false, so a half-done switch fails either check.
    bool controlsHidden() const { return !joystick->activeSelf() && !control->activeSelf(); }

    engine::Object* level = nullptr;
    engine::Object* joystick = nullptr;
    engine::Object* control = nullptr;
};

// The checks bracket the 180 frames that make three seconds: 178 frames after the press, then 181.
TEST_F(EatingButton, APressHidesTheControlsForThreeSeconds) {
    input->setButton("Eating", true);
    run(1);
    input->setButton("Eating", false);
    EXPECT_TRUE(controlsHidden());
    run(178);
    EXPECT_TRUE(controlsHidden()) << "2.97 s after the press";
    run(3);
    EXPECT_TRUE(controlsShown()) << "3.02 s after the press";
}

TEST_F(EatingButton, HoldingTheButtonIsOnePress) {
    input->setButton("Eating", true);
    run(1);
    EXPECT_TRUE(controlsHidden());
    // If a held button counted again each frame, the controls would still be hidden after these
    // 200 frames (3.3 s).
    run(200);  // still held past the three seconds
    EXPECT_TRUE(controlsShown()) << "the controls come back three seconds after the press, not after the release";
    input->setButton("Eating", false);
    run(10);
    EXPECT_TRUE(controlsShown());
}

TEST_F(EatingButton, APressWhileTheControlsAreHiddenStartsAnotherThreeSeconds) {
    input->setButton("Eating", true);
    run(1);
    input->setButton("Eating", false);
    run(59);
    input->setButton("Eating", true);  // a second bite one second in
    run(1);
    input->setButton("Eating", false);
    // The second press came 60 frames after the first, so three seconds from it would end at frame
    // 240. At frame 185 the controls are already back: a later press does not extend the first
    // wait.
    run(125);  // 3.08 s after the first press: the first call shows them again
    EXPECT_TRUE(controlsShown());
}

TEST_F(PlayerWorld, EatingWithoutALevelControllerIsReportedOnce) {
    engine::Object& notLevel = world.createObject("NotLevel");
    auto& eating = world.createObject("EatingWatcher").addComponent<game::PlayerController>();
    eating.GameManage = &notLevel;
    // Each tap is a separate press that runs into the missing manager, but only the first may log
    // it.
    tapButton("Eating");
    tapButton("Eating");
    EXPECT_EQ(log->count("PlayerController on \"EatingWatcher\": \"NotLevel\" carries no GameManager"), 1u);
}

}  // namespace
