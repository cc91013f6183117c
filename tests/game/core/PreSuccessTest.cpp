// The success prompt against a level controller built in code (not started:
// its start would lay out a whole level): which screen follows it, and the
// double reward.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/PreSuccess.h"

namespace {

// Plays the prompt in a small hand-built world and reads the outcome from which objects are
// active, what the settings hold and what the texts show. The constructor wires the controller and
// the screens, open() adds and activates the prompt, and the test then calls one of its buttons'
// methods. GameManager and PreSuccess are both reached through static Instance handles, so the
// destructor clears them while the world still exists and the next case starts without them.
struct PromptWorld {
    engine::World world;
    game::GameManager& gm = world.createObject("GameController").addComponent<game::GameManager>();
    engine::Object& successBox = world.createObject("SuccessBox");
    engine::Object& modeComplete = world.createObject("ModecompletePopup");
    engine::Object& finalPopup = world.createObject("FinalPopup");
    engine::Text& total = world.createObject("TotalScore").addComponent<engine::Text>();
    engine::Text& controllerTotal = world.createObject("totalscoresuccess").addComponent<engine::Text>();
    engine::Object& prompt = world.createObject("PreSuccess");

    PromptWorld(int mode, int level) {
        gm.ModeID = mode;
        gm.ID = level;
        gm.ModecompletePopup = &modeComplete.addComponent<engine::Image>();
        gm.FinalPopup = &finalPopup.addComponent<engine::Image>();
        gm.totalscoresuccess = &controllerTotal;
        game::GameManager::Instance = &gm;
        // With all three screens off at the start, one that is on afterwards was opened by the
        // prompt.
        for (engine::Object* o : {&successBox, &modeComplete, &finalPopup}) o->setActive(false);
        prompt.setActive(false);  // created when the popup opens
    }
    ~PromptWorld() {
        game::GameManager::Instance.reset();
        game::PreSuccess::Instance.reset();
    }
    // The references and the settings key are filled in while the object is still inactive, so
    // they are in place by the time activation runs the component. Call it once per world.
    game::PreSuccess& open() {
        auto& p = prompt.addComponent<game::PreSuccess>();
        p.Successpopup = &successBox;
        p.TotalScore = &total;
        p.Score_pref = "TotalMoney";
        prompt.setActive(true);
        return p;
    }
};

TEST(PreSuccess, TheScreenAfterThePromptDependsOnTheModeAndTheLastLevel) {
    struct Case {
        int mode, level;
        const char* next;
    };
    // Level 14 is the last of either mode: mode 0 then leads to the mode-complete popup and mode 1
    // to the final one. Levels 3 and 13 lead to the ordinary success box.
    const Case cases[] = {{0, 3, "SuccessBox"},        {1, 13, "SuccessBox"}, {0, 14, "ModecompletePopup"},
                          {1, 14, "FinalPopup"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level));
        PromptWorld w(c.mode, c.level);
        game::PreSuccess& p = w.open();
        EXPECT_TRUE(p.Win);
        EXPECT_EQ(game::PreSuccess::Instance.get(), &p);
        p.Later();
        EXPECT_FALSE(w.prompt.activeSelf());
        // Checks the two other screens as well, so opening an extra one fails.
        for (engine::Object* o : {&w.successBox, &w.modeComplete, &w.finalPopup})
            EXPECT_EQ(o->activeSelf(), o->name() == c.next) << o->name();
    }
}

TEST(PreSuccess, TheDoubleRewardAddsTwoHundredAndShowsTheTotalOnBothScreens) {
    PromptWorld w(0, 5);
    // 1000 plus the reward of 200 gives the 1200 expected in the settings and in both texts. Level
    // 5 is not the last, so the success box follows.
    w.world.settings().setInt("TotalMoney", 1000);
    game::PreSuccess& p = w.open();
    p.DoubleReward();
    EXPECT_EQ(w.world.settings().getInt("TotalMoney"), 1200);
    EXPECT_EQ(w.total.text(), "1200");
    EXPECT_EQ(w.controllerTotal.text(), "1200");
    EXPECT_TRUE(w.successBox.activeSelf()) << "and on to the next screen";
    EXPECT_FALSE(w.prompt.activeSelf());
}

}  // namespace
