// The level selection: the first visit's mode locks, the mode buttons, the
// level list of a mode for every kind of stored progress (open, the skip
// offer, locked), choosing a level, the rewarded skip with a video and
// without one, unlocking a mode, the back buttons through the loading panel,
// a bad catalogue; and the hand-laid level row of CLManager.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FrontServicesWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/WatchVideo.h"
#include "game/frontend/CLManager.h"
#include "game/frontend/LevelManager.h"

namespace {

using game::LevelManager;

// open() covers the plain case. Tests that need stored values or a booted ad manager before the
// screen starts call install() and load the scene themselves, and then screen stays null unless
// they set it.
class LevelList : public fronttest::FrontServices {
protected:
    // Both handles are static, so they are cleared before the next test makes its own world.
    void TearDown() override {
        LevelManager::Instance.reset();
        game::AdManagement::instance.reset();
    }
    void open(const char* scene = "LevelList") {
        install();
        ASSERT_TRUE(world->loadSceneNow(scene));
        step();
        screen = LevelManager::Instance.get();
        ASSERT_TRUE(screen);
    }
    // Returns null when no such button exists, as after the list has been cleared, so a test can
    // also check for absence.
    engine::Button* mode(int m) { return buttonAt("Canvas/Modes/Mode " + std::to_string(m)); }
    engine::Button* level(int k) { return buttonAt("Canvas/LevelPanel/Level " + std::to_string(k)); }
    std::string picture(engine::Button* b) { return b->object().getComponent<engine::Image>()->sprite().path; }
    // What each level button of the list offers: "open", "skip" or "locked".
    std::vector<std::string> offers(int count) {
        std::vector<std::string> out;
        for (int k = 0; k < count; ++k) {
            engine::Button* b = level(k);
            // A missing button still gets an entry, which keeps the position in the result equal
            // to the level number.
            if (!b) {
                out.push_back("missing");
                continue;
            }
            const std::string sprite = picture(b);
            // A locked button must also have no click listener, otherwise "locked but bound" makes
            // the comparison fail. The skip offer is recognised by its picture alone, so in a mode
            // without pictures it is reported as "open".
            if (!b->interactable()) out.push_back(b->OnClick.listenerCount() == 0 ? "locked" : "locked but bound");
            else if (sprite == "frontend/level_skip") out.push_back("skip");
            else out.push_back("open");
        }
        return out;
    }

    LevelManager* screen = nullptr;
};

TEST_F(LevelList, AFirstVisitLocksEveryModeButPoliceMode) {
    open();
    EXPECT_EQ(store().getInt("reset"), 1);
    EXPECT_EQ(store().getInt("mode_lock_0"), 1);
    // The key's presence is checked as well as its value, so a lock that was stored as 0 is told
    // apart from one that was never written.
    EXPECT_TRUE(store().hasKey("mode_lock_1"));
    EXPECT_EQ(store().getInt("mode_lock_1"), 0);
    EXPECT_TRUE(store().hasKey("CL_Police")) << "both progress keys are written back at every visit";
    EXPECT_TRUE(store().hasKey("CL_Family"));
    ASSERT_EQ(screen->Instatiatemodesbtn.size(), 2u);
    EXPECT_TRUE(mode(0)->interactable());
    EXPECT_FALSE(mode(1)->interactable());
    EXPECT_EQ(picture(mode(0)), "frontend/mode_police");
    EXPECT_EQ(mode(0)->object().getComponentInChildren<engine::Text>()->text(), "Patrol");
    EXPECT_FALSE(at("Canvas/Modes/ModeButton")->activeSelf()) << "the template stays as it is";
}

// Either key alone must open the mode. The second round calls install() again, which tears the
// first world down, so the first key does not carry over.
TEST_F(LevelList, AnUnlockKeyOrAnOpenedModeOpensItsButton) {
    for (const char* key : {"UnlockMode1", "mode_lock_1"}) {
        SCOPED_TRACE(key);
        install();
        // Without this the screen would treat the visit as the first one and close mode 1 again.
        store().setInt("reset", 1);  // not a first visit
        store().setInt(key, 1);
        ASSERT_TRUE(world->loadSceneNow("LevelList"));
        step();
        EXPECT_TRUE(mode(1)->interactable());
        // For UnlockMode1 this shows that the unlock is copied into the lock key.
        EXPECT_EQ(store().getInt("mode_lock_1"), 1);
    }
}

// The "reset" key is not stored here, so the first-visit locking runs and wins over the stored 1.
TEST_F(LevelList, TheFirstVisitClosesAModeEvenIfItsLockKeySaidOpen) {
    install();
    store().setInt("mode_lock_1", 1);
    ASSERT_TRUE(world->loadSceneNow("LevelList"));
    step();
    EXPECT_FALSE(mode(1)->interactable());
}

// Means that the key is not written at all. It lies far from the negative progress value that is
// itself a case below.
constexpr int kMissing = INT_MIN;

struct ProgressCase {
    const char* name;
    int progress;
    std::vector<std::string> offers;
};

class LevelListProgress : public LevelList, public ::testing::WithParamInterface<ProgressCase> {};

// With progress p, levels 0 to p are open, p + 1 is the skip offer and the rest are locked.
// Progress 1 gives open, open, skip, locked. A missing or negative value counts as 0, and one past
// the last level opens everything.
TEST_P(LevelListProgress, EachLevelIsOpenOfferedOrLocked) {
    const ProgressCase& c = GetParam();
    install();
    if (c.progress != kMissing) store().setInt("CL_Police", c.progress);
    ASSERT_TRUE(world->loadSceneNow("LevelList"));
    step();
    // The click builds the level list from the stored progress and swaps the mode panel for the
    // level panel.
    ASSERT_TRUE(mode(0)->click());
    EXPECT_FALSE(shown("Canvas/Modes"));
    EXPECT_TRUE(shown("Canvas/LevelPanel"));
    EXPECT_EQ(offers(4), c.offers);
    EXPECT_FLOAT_EQ(at("Canvas/Bar")->getComponent<engine::Scrollbar>()->value(), 0.01f);
}

// The case name becomes part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(LevelManager, LevelListProgress,
                         ::testing::Values(ProgressCase{"NoProgressStored", kMissing, {"open", "skip", "locked", "locked"}},
                                           ProgressCase{"ProgressOne", 1, {"open", "open", "skip", "locked"}},
                                           ProgressCase{"ProgressTwo", 2, {"open", "open", "open", "skip"}},
                                           ProgressCase{"LastLevelOpen", 3, {"open", "open", "open", "open"}},
                                           ProgressCase{"PastTheEnd", 20, {"open", "open", "open", "open"}},
                                           ProgressCase{"TamperedNegative", -5, {"open", "skip", "locked", "locked"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelList, ChoosingALevelStoresItAndTheModeThenLoadsTheNextScene) {
    open();
    // Set after the screen has started but before the mode is clicked, which is when the list
    // reads it. Level 2 is then open and not the skip offer.
    store().setInt("CL_Police", 2);
    ASSERT_TRUE(mode(0)->click());
    ASSERT_TRUE(level(2)->click());
    EXPECT_EQ(store().getInt("Level"), 2);
    EXPECT_EQ(store().getInt("CurrentMode"), 0);
    // The keys are stored within the click, while the scene change is looked for only after a
    // step.
    step();
    EXPECT_EQ(world->sceneName(), "Loading");
}

TEST_F(LevelList, ChoosingAModeAgainRebuildsTheListFromScratch) {
    open();
    ASSERT_TRUE(mode(0)->click());
    // Called directly because the first choice has hidden the mode buttons.
    screen->selectMode(0);  // as a second mode button would
    step();
    EXPECT_EQ(screen->InstatiateLevelsbtn.size(), 4u);
    // Six children in all. If the first list were kept, there would be ten: eight copies, the
    // template and the back button.
    EXPECT_EQ(world->findByPath("Canvas/LevelPanel")->transform().children().size(), 4u + 2u)
        << "four copies, the template and the back button";
}

// With progress 0, level 1 is the skip offer. The test first takes the path without a video, then
// calls the reward handler itself to see what a reward does.
TEST_F(LevelList, ARewardedSkipOpensTheSkipLevelAndOffersTheNext) {
    open();
    ASSERT_TRUE(mode(0)->click());
    // No ad manager in this scene: the skip offer shows the "no video" popup and changes nothing.
    ASSERT_TRUE(level(1)->click());
    EXPECT_TRUE(shown("Popups/NoVideo"));
    EXPECT_TRUE(shown("Popups/Dim"));
    // While the popup is open the whole canvas takes no input. OffTarget must give it back, or the
    // level list would stay dead.
    EXPECT_FALSE(at("Canvas")->getComponent<engine::CanvasGroup>()->Interactable);
    EXPECT_EQ(store().getInt("CL_Police"), 0);
    world->findComponent<game::WatchVideo>()->OffTarget(at("Popups/NoVideo")->ref());
    EXPECT_TRUE(at("Canvas")->getComponent<engine::CanvasGroup>()->Interactable);

    // The network reports the reward: exactly one level more.
    world->findComponent<game::WatchVideo>()->ifvideowatched();
    step();
    EXPECT_EQ(store().getInt("CL_Police"), 1);
    // The list is rebuilt by the reward itself, without another click on the mode: level 1 has
    // become open and the offer has moved to level 2.
    EXPECT_EQ(offers(4), (std::vector<std::string>{"open", "open", "skip", "locked"}));
    EXPECT_TRUE(shown("Popups/Watched"));
}

TEST_F(LevelList, TheSkipOfferPaysOnlyWhenTheVideoHasBeenWatchedToTheEnd) {
    install();
    step();
    // The ad manager is booted before the level list loads, so the skip offer finds it there.
    game::AdManagement& ads = bootedManager();
    (void)ads;
    ASSERT_TRUE(world->loadSceneNow("LevelList"));
    step();
    ASSERT_TRUE(mode(0)->click());
    ASSERT_TRUE(level(1)->click());
    step();
    ASSERT_EQ(showingUnit(), adstest::kRewarded);
    // Half a second in, the ad is still showing and has not yet earned its reward.
    stepSeconds(0.5);
    services.context.screen->close(services.context.screen->showingFullScreen()->id);  // closed early: no reward
    stepSeconds(0.5);
    EXPECT_EQ(store().getInt("CL_Police"), 0);
    EXPECT_FALSE(shown("Popups/Watched"));

    // Showing the ad used it up, so the second attempt has to wait until another one is loaded.
    ASSERT_TRUE(stepUntil([&] { return game::AdManagement::instance->_rewardedAd != nullptr; }));
    // The early close changed no progress, so level 1 is still the skip offer.
    ASSERT_TRUE(level(1)->click());
    stepSeconds(2.5);  // watched to the end, closed by the headless run
    EXPECT_EQ(store().getInt("CL_Police"), 1);
    EXPECT_TRUE(shown("Popups/Watched"));
}

// The stored progress is overwritten even when it was higher: 14 becomes 1. Mode 1 keeps its
// progress under CL_Family.
TEST_F(LevelList, UnlockModeOpensTheModeAndSetsItsProgressToOne) {
    open();
    store().setInt("CL_Family", 14);
    screen->UnlockMode(1);
    EXPECT_EQ(store().getInt("mode_lock_1"), 1);
    EXPECT_EQ(store().getInt("CL_Family"), 1);
}

TEST_F(LevelList, BackToTheModesWaitsForTheLoadingPanelBehindTheLargeBanner) {
    install();
    step();
    bootedManager();
    ASSERT_TRUE(world->loadSceneNow("LevelList"));
    step();
    // Set by hand because this test loads the scene without open().
    screen = LevelManager::Instance.get();
    ASSERT_TRUE(mode(0)->click());
    ASSERT_TRUE(tap("Canvas/LevelPanel/Back"));
    step(2);
    EXPECT_FALSE(level(0)) << "the level buttons go at once";
    EXPECT_TRUE(bannerVisible(adstest::kLarge));
    EXPECT_FALSE(showingUnit().empty()) << "and the interstitial right away";
    // The panel change is due about three seconds after the tap: at 2.8 seconds the level panel is
    // still up, and 0.3 seconds later the modes are back and the large banner is gone.
    stepSeconds(2.8);
    EXPECT_TRUE(shown("Canvas/LevelPanel"));
    stepSeconds(0.3);
    EXPECT_TRUE(shown("Canvas/Modes"));
    EXPECT_FALSE(shown("Canvas/LevelPanel"));
    EXPECT_FALSE(bannerVisible(adstest::kLarge));
    EXPECT_TRUE(screen->InstatiateLevelsbtn.empty());
}

TEST_F(LevelList, BackToTheMenuLoadsItAfterThePanel) {
    open();
    ASSERT_TRUE(tap("Canvas/Menu"));
    step();
    // The mode buttons are cleared at once, although the scene itself changes only after the
    // panel's wait.
    EXPECT_TRUE(screen->Instatiatemodesbtn.empty());
    stepSeconds(2.9);
    EXPECT_EQ(world->sceneName(), "LevelList");
    // The two waits lie on either side of three seconds: 2.9 is still too early and 3.1 is past
    // it.
    stepSeconds(0.2);
    EXPECT_EQ(world->sceneName(), "MainMenu");
}

TEST_F(LevelList, AnEmptyCatalogueIsLoggedAndTheBackButtonStillWorks) {
    open("LevelListEmpty");
    EXPECT_TRUE(loggedContaining("the mode catalogue is empty"));
    EXPECT_TRUE(screen->Instatiatemodesbtn.empty());
    ASSERT_TRUE(tap("Canvas/Menu"));
    // Longer than the three-second wait of the loading panel, so the menu must be there by now.
    stepSeconds(3.2);
    EXPECT_EQ(world->sceneName(), "MainMenu");
}

TEST_F(LevelList, AModeWithoutPicturesKeepsThePlainLookAndSaysSo) {
    install();
    // Keeps the first-visit locking from closing mode 1, which this test needs open.
    store().setInt("reset", 1);
    store().setInt("mode_lock_1", 1);
    // Progress 1 opens levels 0 and 1 and makes level 2 the skip offer that is tapped below.
    store().setInt("CL_Family", 1);
    ASSERT_TRUE(world->loadSceneNow("LevelList"));
    step();
    ASSERT_TRUE(mode(1)->click());
    // Only the first entry is compared, because offers() cannot tell a skip offer without its
    // picture from an open level.
    EXPECT_EQ(offers(3)[0], "open");
    EXPECT_TRUE(level(0)->interactable());
    EXPECT_TRUE(level(2)->interactable()) << "the skip offer without a picture still takes a tap";
    EXPECT_TRUE(loggedContaining("the catalogue has no LevelIcon"));
    EXPECT_TRUE(loggedContaining("the catalogue has no SkipImage"));
    // Missing pictures are reported below error level, since the list stays usable.
    EXPECT_EQ(errors(), 0);
}

// --- CLManager --------------------------------------------------------------------

class SimpleLevelRow : public fronttest::FrontServices {
protected:
    // Four hand-laid level buttons and the screen over them, started with "SavedLevel" as stored (-1: missing).
    void build(int savedLevel = -1) {
        install();
        // A negative argument leaves the key absent, which is a different start from a stored 0.
        if (savedLevel >= 0) store().setInt("SavedLevel", savedLevel);
        engine::Object& canvas = world->createObject("Canvas");
        canvas.addComponent<engine::Canvas>();
        row = &world->createObject("Row", &canvas);
        for (int c = 0; c < 4; ++c) {
            engine::Object& b = world->createObject("Level " + std::to_string(c), row);
            b.addComponent<engine::RectTransform>();
            b.addComponent<engine::Image>();
            b.addComponent<engine::Button>();
        }
        engine::Object& o = world->createObject("Levels");
        // Held inactive until the row, lock picture and icons are set, so the manager starts with
        // all of them in place.
        o.setActive(false);
        manager = &o.addComponent<game::CLManager>();
        manager->levelCanvas = row->ref();
        manager->lockImage = engine::SpriteAsset{"frontend/level_locked"};
        manager->levelIcons.assign(4, engine::SpriteAsset{"frontend/level_police"});
        o.setActive(true);
        step();
    }
    // Finds the button by its position in the row, which is also its level number here. The index
    // must be below 4.
    engine::Button* child(int c) {
        return row->transform().children()[static_cast<std::size_t>(c)]->object().getComponent<engine::Button>();
    }
    engine::Object* row = nullptr;
    game::CLManager* manager = nullptr;
};

TEST_F(SimpleLevelRow, WithNothingStoredOnlyTheFirstLevelIsOpen) {
    build();
    EXPECT_TRUE(child(0)->interactable());
    for (int c = 1; c < 4; ++c) EXPECT_FALSE(child(c)->interactable()) << c;
    EXPECT_EQ(child(1)->object().getComponent<engine::Image>()->sprite().path, "frontend/level_locked");
    // The call goes past the disabled button, so LevelSelect has to check the lock itself.
    manager->LevelSelect(2);
    EXPECT_TRUE(logged("Level is Locked"));
    // A wrongly requested load would take effect within this step, so the scene is checked only
    // after it.
    step();
    EXPECT_NE(world->sceneName(), "Loading");
    manager->LevelSelect(0);
    EXPECT_EQ(store().getInt("Level"), 0);
    step();
    EXPECT_EQ(world->sceneName(), "Loading");
}

// A saved 2 opens levels 0, 1 and 2 and leaves 3 locked. Open levels show their own icon instead
// of the lock picture.
TEST_F(SimpleLevelRow, TheSavedLevelOpensEveryLevelUpToIt) {
    build(2);
    EXPECT_EQ(manager->levelID, 2);
    EXPECT_TRUE(child(2)->interactable());
    EXPECT_EQ(child(2)->object().getComponent<engine::Image>()->sprite().path, "frontend/level_police");
    EXPECT_FALSE(child(3)->interactable());
    // Changed after the manager has started, so the key name must be read when a level is chosen,
    // not remembered from the start.
    manager->levelKey = "ChosenLevel";
    manager->LevelSelect(2);
    EXPECT_EQ(store().getInt("ChosenLevel"), 2);
}

TEST_F(SimpleLevelRow, ResetErasesEveryKeyAndReloadsTheSelection) {
    build();
    // Includes money and music keys that have nothing to do with the level row, to show that
    // reset() empties the whole store and not just its own keys.
    for (const char* key : {"SavedLevel", "TotalMoney", "CL_Police", "MusicOnPref"}) store().setInt(key, 3);
    store().setFloat("MusicVolume", 0.5f);
    manager->reset();
    // Checked before any step: the erasing is done within reset(), while the scene change is
    // looked for a frame later.
    EXPECT_EQ(store().toJson()["ints"].size(), 0u);
    EXPECT_EQ(store().toJson()["floats"].size(), 0u);
    step();
    EXPECT_EQ(world->sceneName(), "LevelSelector");
}

}  // namespace
