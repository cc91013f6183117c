// The shipped boot scene and main menu with the local services: the
// splash's 12 s to the menu, the music player across scene loads and the
// music settings, the menu's click sound, the back key and its exit prompt,
// the full reset, the privacy page, sharing, quitting and the consent
// options button.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "FrontServicesWorld.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/SaveProblemNotice.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/Analytics.h"
#include "game/frontend/FrontendSettings.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/MusicOn.h"
#include "game/frontend/SettingMusic.h"

namespace svc = engine::services;

namespace {

// The clip of the background music. The recorder is asked for it by this name, so it must match
// the one the scenes use.
constexpr const char* kMusic = "music/theme_loop";

class FrontEndScenes : public fronttest::FrontServices {
protected:
    // Both instances are static and would otherwise carry over into the next test, whose boot
    // would then meet a music player or ad manager of an earlier world.
    void TearDown() override {
        game::MusicOn::instance.reset();
        game::AdManagement::instance.reset();
    }
    engine::RecordingAudioBackend& recorder() { return *engine::audio(*world).recording(); }
    // Counts the voices sounding now. recorder().count() counts the starts over the whole run
    // instead, and the tests use the two together to tell playing on from starting again.
    std::size_t musicVoices() {
        std::size_t n = 0;
        // The comparison is true or false, so it adds 1 or 0.
        for (const auto* r : recorder().playing()) n += r->clip == kMusic;
        return n;
    }
    // Boots "splash" until the splash screen shows; returns false if it never does.
    bool bootToSplash() {
        if (!world->loadSceneNow("splash")) return false;
        return stepUntil([&] { return shown("Screens/SplashLoading"); });
    }
    bool bootToMenu() {
        if (!bootToSplash()) return false;
        // The limit is 14 s of frames, two more than the 12 s the splash needs, so a boot that
        // hangs fails instead of looping on.
        return stepUntil([&] { return world->sceneName() == "MainMenu"; }, 60 * 14);
    }
    // The menu scene must be loaded, as the result is used without a null check.
    game::MainMenu& menu() { return *world->findComponent<game::MainMenu>(); }
    // These are the one-shot sounds the menu's source is playing at this moment, not a running
    // total, so the count is to be read soon after the taps.
    std::size_t clicks() { return at("Menu")->getComponent<engine::AudioSource>()->playingOneShots(); }
    // The analytics check answers from a worker thread: frames with a little real time between them.
    bool untilTheWorkerAnswers(const std::function<bool()>& done) {
        // Sleeping gives the worker real time and step lets the world take up its answer. Frames
        // alone run far faster than real time and could all pass before the worker is done. The
        // limit is 2000 rounds, so at least two seconds.
        for (int i = 0; i < 2000 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            step();
        }
        // Asked once more, because the last step may have brought the answer just as the rounds
        // ran out.
        return done();
    }
    // The key is down for one frame and up for the next. Without the second frame a following call
    // would find it still held, with no new press to notice.
    void pressBack() {
        input->setKey("Back", true);
        step();
        input->setKey("Back", false);
        step();
    }
};

TEST_F(FrontEndScenes, TheSplashLeadsToTheMenuTwelveSecondsAfterItAppears) {
    install();
    ASSERT_TRUE(bootToSplash());
    // The times add up from the moment the splash shows: 8.9 s, 9.1 s, 11.9 s and 12.1 s. The ad
    // is checked on both sides of 9 s and the change of scene on both sides of 12 s.
    stepSeconds(8.9);
    EXPECT_EQ(countRequestsStartingWith("ads", "show app-open"), 0u) << "no app-open ad before 9 s";
    stepSeconds(0.2);
    EXPECT_TRUE(services.context.screen->showingFullScreen()) << "the app-open ad at 9 s";
    stepSeconds(2.8);
    EXPECT_EQ(world->sceneName(), "splash");
    stepSeconds(0.2);
    EXPECT_EQ(world->sceneName(), "MainMenu");
    EXPECT_EQ(errors(), 0);
}

TEST_F(FrontEndScenes, OfflineTheSplashStillReachesTheMenu) {
    // Options are set before install, which builds the services from them.
    options.offline = true;
    install();
    ASSERT_TRUE(bootToMenu());
    // The ad manager exists even though its start failed. The splash must not wait for it.
    EXPECT_FALSE(game::AdManagement::instance->isAdInitialized);
    EXPECT_EQ(errors(), 0);
}

TEST_F(FrontEndScenes, AnalyticsStartsFromTheBootScene) {
    // The flag is static and may still be true from an earlier test. Clearing it means that a true
    // value can come from this boot alone.
    game::Analytics::isAnalyticsReady = false;
    install();
    ASSERT_TRUE(bootToSplash());
    EXPECT_TRUE(untilTheWorkerAnswers([] { return game::Analytics::isAnalyticsReady.load(); }));
}

TEST_F(FrontEndScenes, AFailedAnalyticsCheckIsLoggedAndLeavesItNotReady) {
    config->analytics.dependencyStatus = svc::DependencyStatus::UnavailableMissing;
    // Set to true on purpose: the failed check has to clear the flag, and starting from false
    // would prove nothing.
    game::Analytics::isAnalyticsReady = true;
    install();
    ASSERT_TRUE(bootToSplash());
    // The wait is for the log line, since the flag could be read too early while the worker is
    // still busy.
    EXPECT_TRUE(untilTheWorkerAnswers([&] { return loggedContaining("Analytics: could not resolve all dependencies"); }));
    EXPECT_FALSE(game::Analytics::isAnalyticsReady);
}

TEST_F(FrontEndScenes, OneMusicPlayerPlaysOnThroughEverySceneWithoutRestarting) {
    install();
    ASSERT_TRUE(bootToMenu());
    game::MusicOn* player = game::MusicOn::Instance();
    ASSERT_TRUE(player);
    EXPECT_EQ(musicVoices(), 1u);
    // Taken once the music is running, so any later increase is a restart.
    const std::size_t starts = recorder().count(kMusic);
    // loadScene changes the scene during the following frames, unlike loadSceneNow, so steps are
    // needed before anything is checked.
    world->loadScene("LevelSelector");
    step(2);
    world->loadScene("splash");  // the home button brings a second music object
    step(2);
    // The same pointer means that the first player survived both loads and the newcomer gave way,
    // not the other way round.
    EXPECT_EQ(game::MusicOn::Instance(), player);
    EXPECT_EQ(world->findComponents<game::MusicOn>().size(), 1u);
    EXPECT_EQ(musicVoices(), 1u);
    // One voice is not proof enough: a player that stopped and began again would also show one.
    // The number of starts reveals it.
    EXPECT_EQ(recorder().count(kMusic), starts) << "the music never started again";
}

TEST_F(FrontEndScenes, TheMusicFollowsTheStoredChoicesWithinAFrame) {
    install();
    ASSERT_TRUE(bootToSplash());
    // This pointer is kept across the change to the menu, which works because the player's object
    // survives scene loads.
    auto* source = game::MusicOn::Instance()->object().getComponent<engine::AudioSource>();
    EXPECT_FLOAT_EQ(source->Volume, 0.0f) << "silent on a fresh install until the menu has started";
    ASSERT_TRUE(stepUntil([&] { return world->sceneName() == "MainMenu"; }, 60 * 14));
    // The menu stores the first volume when it starts. One more frame lets the player read it.
    step();
    EXPECT_FLOAT_EQ(store().getFloat("MusicVolume"), 0.7f);
    EXPECT_FLOAT_EQ(source->Volume, 0.7f);
    store().setFloat("MusicVolume", 0.25f);
    step();
    EXPECT_FLOAT_EQ(source->Volume, 0.25f);
    // The stored values are inverted: 1 turns the music off and 0 turns it on.
    store().setInt("MusicOnPref", 1);
    step();
    // Switching off disables the audio source itself instead of setting its volume to 0, so the
    // voice is gone and not just silent.
    EXPECT_FALSE(source->enabled());
    EXPECT_EQ(musicVoices(), 0u);
    store().setInt("MusicOnPref", 0);
    step();
    EXPECT_TRUE(source->enabled());
    EXPECT_EQ(musicVoices(), 1u);
    // Far above the range of a volume, so the player has to cap it at 1 before it reaches the
    // source.
    store().setFloat("MusicVolume", 40.0f);  // a hand-edited store
    step();
    EXPECT_FLOAT_EQ(source->Volume, 1.0f);
}

TEST_F(FrontEndScenes, MusicTurnedOffNeverStarts) {
    install();
    // Stored after install, which sets up the store, and before the boot, so the player finds the
    // choice when it first starts.
    store().setInt("MusicOnPref", 1);
    ASSERT_TRUE(bootToMenu());
    // The starts of the whole boot are counted, which would also catch music that played for a
    // moment and then stopped.
    EXPECT_EQ(recorder().count(kMusic), 0u);
}

TEST_F(FrontEndScenes, TheSettingsLayerStoresTheSwitchesAndTheVolume) {
    install();
    ASSERT_TRUE(world->loadSceneNow("MainMenu"));
    step();
    // The test has written neither key, so both values come from the menu's first start.
    EXPECT_EQ(store().getInt("onstartsoundvalue"), 1);
    EXPECT_EQ(store().getInt("CheckMusic"), 1);
    menu().ShowSettingCanvas();  // no ad loading panel in this run: at once
    step();
    ASSERT_TRUE(shown("SettingCanvas"));
    EXPECT_TRUE(shown("SettingCanvas/Panel/MusicOn"));
    EXPECT_FALSE(shown("SettingCanvas/Panel/MusicOff"));
    // The button named MusicOn shows the current state, so tapping it turns the music off: it
    // stores 1 and gives way to MusicOff.
    ASSERT_TRUE(tap("SettingCanvas/Panel/MusicOn"));
    EXPECT_EQ(store().getInt("MusicOnPref"), 1);
    EXPECT_TRUE(shown("SettingCanvas/Panel/MusicOff"));
    EXPECT_FALSE(shown("SettingCanvas/Panel/MusicOn"));
    ASSERT_TRUE(tap("SettingCanvas/Panel/SoundOn"));
    EXPECT_EQ(store().getInt("SoundOnPref"), 1);
    ASSERT_TRUE(tap("SettingCanvas/Panel/SoundOff"));
    EXPECT_EQ(store().getInt("SoundOnPref"), 0);
    // Setting the value is enough to store the volume, with no tap on a button to confirm it.
    at("SettingCanvas/Panel/Volume")->getComponent<engine::Slider>()->setValue(0.3f);
    EXPECT_FLOAT_EQ(store().getFloat("MusicVolume"), 0.3f);

    // The next menu start shows what was stored and keeps the volume.
    world->loadScene("MainMenu");
    step(2);
    // The menu's start writes 0.7 on a first run. Finding 0.3 shows that a later start leaves the
    // stored volume alone.
    EXPECT_FLOAT_EQ(store().getFloat("MusicVolume"), 0.3f) << "the first-run volume is written once";
    menu().ShowSettingCanvas();
    step();
    // The layer opens on the stored state: the music was switched off above, so the off button is
    // the one shown.
    EXPECT_TRUE(shown("SettingCanvas/Panel/MusicOff"));
    EXPECT_FLOAT_EQ(at("SettingCanvas/Panel/Volume")->getComponent<engine::Slider>()->value(), 0.3f);
}

TEST_F(FrontEndScenes, SoundEffectsOffSilencesEveryMenuClick) {
    // install runs again for each value, so the second pass begins with a fresh world and store.
    // The value 1 means that sounds are off.
    for (int soundOff : {0, 1}) {
        SCOPED_TRACE(soundOff ? "sound off" : "sound on");
        install();
        store().setInt("SoundOnPref", soundOff);
        ASSERT_TRUE(world->loadSceneNow("MainMenu"));
        step();
        const std::size_t before = clicks();
        // Exit is last because its prompt covers the rest of the menu, and a tap on another button
        // after it would not get through.
        for (const char* path : {"MainCanvas/Rate", "MainCanvas/MoreGames", "MainCanvas/Privacy", "MainCanvas/Share",
                                 "MainCanvas/Exit"})
            tap(path);
        // This checks both directions: with sound on the count must rise, and with sound off it
        // must not.
        EXPECT_EQ(clicks() > before, soundOff == 0);
    }
}

TEST_F(FrontEndScenes, TheBackKeyOpensTheExitPromptOnlyFromTheMenuItself) {
    install();
    ASSERT_TRUE(bootToMenu());
    // The gift panel opens two seconds after the menu starts, and 2.2 s is just past that.
    stepSeconds(2.2);  // the daily reward panel is up: back does nothing
    ASSERT_TRUE(shown("RewardCanvas/RewardsPanel"));
    pressBack();
    EXPECT_FALSE(shown("ExitCanvas"));
    ASSERT_TRUE(tap("RewardCanvas/RewardsPanel/Close"));
    pressBack();
    ASSERT_TRUE(shown("ExitCanvas"));
    // The whole menu group is made inert under the prompt and released again by No. If it stayed
    // inert, the menu would be dead after the prompt closes.
    EXPECT_FALSE(at("MainCanvas")->getComponent<engine::CanvasGroup>()->Interactable);
    // The prompt exchanges the small banner for the large one, and closing it exchanges them back,
    // so one of the two is visible at a time.
    EXPECT_TRUE(bannerVisible(adstest::kLarge));
    EXPECT_FALSE(bannerVisible(adstest::kSmall));
    ASSERT_TRUE(tap("ExitCanvas/Panel/No"));
    EXPECT_FALSE(shown("ExitCanvas"));
    EXPECT_TRUE(at("MainCanvas")->getComponent<engine::CanvasGroup>()->Interactable);
    EXPECT_FALSE(bannerVisible(adstest::kLarge));
    EXPECT_TRUE(bannerVisible(adstest::kSmall));

    // The settings and the reward-video panel block it too.
    menu().ShowSettingCanvas();
    // After a full boot the settings open after a three-second wait. The tests that load the menu
    // directly get them at once.
    stepSeconds(3.1);
    ASSERT_TRUE(shown("SettingCanvas"));
    pressBack();
    EXPECT_FALSE(shown("ExitCanvas"));
    ASSERT_TRUE(tap("SettingCanvas/Panel/Close"));
    ASSERT_TRUE(tap("MainCanvas/FreeCoins"));
    pressBack();
    EXPECT_FALSE(shown("ExitCanvas"));
}

// A popup on the menu dims all of it: no menu button shows through round the
// frame or takes a finger while it is up. The daily gift opens by itself two
// seconds in; the exit prompt comes with the back key once the gift is closed.
TEST_F(FrontEndScenes, EveryMenuPopupCoversTheWholeMenuBehindIt) {
    install();
    ASSERT_TRUE(bootToMenu());
    engine::UiSystem& ui = *engine::UiSystem::of(*world);
    const char* menuButtons[] = {"MainCanvas/Play",      "MainCanvas/Settings", "MainCanvas/Rate",
                                 "MainCanvas/MoreGames", "MainCanvas/Share",    "MainCanvas/FreeCoins",
                                 "MainCanvas/Privacy",   "MainCanvas/Reset",    "MainCanvas/Exit"};
    // An ASSERT inside this lambda leaves the lambda and not the test, so a missing button ends
    // this round of checks while the test goes on.
    const auto expectAllCovered = [&](const char* popup) {
        for (const char* path : menuButtons) {
            engine::Object* b = at(path);
            ASSERT_NE(b, nullptr) << path;
            const auto reach = ui.checkReach(*b);
            EXPECT_EQ(reach.reach, engine::UiSystem::Reach::Covered) << path << " under " << popup << ": " << reach.reason;
        }
    };
    // The starting state has to be Reachable. Otherwise a button that is covered by something
    // permanent would pass the later checks without any popup. This runs before the gift opens two
    // seconds in.
    for (const char* path : menuButtons)
        EXPECT_EQ(ui.checkReach(*at(path)).reach, engine::UiSystem::Reach::Reachable) << path << " before any popup";
    stepSeconds(2.2);
    ASSERT_TRUE(shown("RewardCanvas/RewardsPanel"));
    expectAllCovered("the daily gift");
    // The cover must lie behind the popup's own buttons, or the player could not close it.
    EXPECT_EQ(ui.checkReach(*at("RewardCanvas/RewardsPanel/Close")).reach, engine::UiSystem::Reach::Reachable);
    ASSERT_TRUE(tap("RewardCanvas/RewardsPanel/Close"));
    step();
    EXPECT_EQ(ui.checkReach(*at("MainCanvas/Settings")).reach, engine::UiSystem::Reach::Reachable) << "closed, it dims nothing";
    // The back key is ignored while the gift is up, so the prompt can be tested just after it has
    // been closed.
    pressBack();
    ASSERT_TRUE(shown("ExitCanvas"));
    expectAllCovered("the exit prompt");
}

TEST_F(FrontEndScenes, TheSettingsOpenThreeSecondsAfterTheTapBehindTheLargeBanner) {
    install();
    ASSERT_TRUE(bootToMenu());
    ASSERT_TRUE(tap("MainCanvas/Settings"));
    // Checked at 2.9 s and 3.1 s, either side of the three seconds. The large banner is up during
    // the wait and the small one returns when the settings appear.
    stepSeconds(2.9);
    EXPECT_FALSE(shown("SettingCanvas"));
    EXPECT_TRUE(bannerVisible(adstest::kLarge));
    stepSeconds(0.2);
    EXPECT_TRUE(shown("SettingCanvas"));
    EXPECT_FALSE(bannerVisible(adstest::kLarge));
    EXPECT_TRUE(bannerVisible(adstest::kSmall));
}

TEST_F(FrontEndScenes, YesOnTheExitPromptQuits) {
    install();
    // The menu is loaded directly, without the splash and its services, so the prompt is there
    // right after the tap.
    ASSERT_TRUE(world->loadSceneNow("MainMenu"));
    step();
    ASSERT_TRUE(tap("MainCanvas/Exit"));
    ASSERT_TRUE(tap("ExitCanvas/Panel/Yes"));
    // The fixture's device records the request and the test process runs on, so the quit can be
    // counted.
    EXPECT_EQ(countRequests("device", "quit"), 1u);
}

TEST_F(FrontEndScenes, TheCoinLabelFollowsTheStoreEveryFrame) {
    install();
    ASSERT_TRUE(world->loadSceneNow("MainMenu"));
    step();
    auto* label = at("MainCanvas/Coins/Total")->getComponent<engine::Text>();
    EXPECT_EQ(label->text(), "0");
    store().setInt("TotalMoney", 1234);
    step();
    EXPECT_EQ(label->text(), "1234");
    // A negative total is shown as it is stored and reported in the log, not changed to 0.
    store().setInt("TotalMoney", -50);
    step();
    EXPECT_EQ(label->text(), "-50");
    EXPECT_TRUE(loggedContaining("the stored coin total is negative"));
}

TEST_F(FrontEndScenes, TheFullResetErasesEverythingAndWritesItAtOnce) {
    install();
    const std::filesystem::path file = dir.path() / "settings.json";
    // The store is replaced by one with a real file, because this test is about what reaches the
    // disk.
    world->setSettings(std::make_unique<engine::SettingsStore>(file));
    // Progress, money, settings and dates are all given a value other than 0, so a key that the
    // reset overlooks would show up.
    for (const char* key : {"CL_Police", "CL_Family", "TotalMoney", "Rated", "MusicOnPref", "NextDay", "reset"})
        store().setInt(key, 7);
    store().setFloat("MusicVolume", 0.4f);
    // The old values must be on the disk first. With no file written, the empty one expected below
    // would prove nothing.
    ASSERT_TRUE(store().flush());
    ASSERT_TRUE(world->loadSceneNow("MainMenu"));
    step();
    ASSERT_TRUE(tap("MainCanvas/Reset"));
    ASSERT_TRUE(shown("ResetCanvas")) << "a reset asks first";
    ASSERT_TRUE(tap("ResetCanvas/Panel/Yes"));
    // Already on the disk before the menu is even reloaded.
    engine::SettingsStore reread(file);
    EXPECT_EQ(reread.toJson()["ints"].size(), 0u);
    EXPECT_EQ(reread.toJson()["floats"].size(), 0u);
    step(2);
    EXPECT_EQ(world->sceneName(), "MainMenu");
    EXPECT_EQ(store().getInt("TotalMoney"), 0);
    EXPECT_EQ(store().getInt("CL_Police"), 0);
    // The stored 0.4 is gone, and the reloaded menu finds no volume and writes its first-run
    // value.
    EXPECT_FLOAT_EQ(store().getFloat("MusicVolume"), 0.7f) << "the menu's first run again";
}

TEST_F(FrontEndScenes, AResetCutShortLeavesTheOldStoreWhole) {
    install();
    const std::filesystem::path file = dir.path() / "settings.json";
    world->setSettings(std::make_unique<engine::SettingsStore>(file));
    store().setInt("CL_Police", 9);
    store().setInt("TotalMoney", 4200);
    ASSERT_TRUE(store().flush());
    // The write is cut at two points, after the temporary file is written and after it is synced.
    // Neither may touch the real file.
    for (auto stage : {engine::SettingsStore::WriteStage::TempWritten, engine::SettingsStore::WriteStage::TempSynced}) {
        // The hook returns false at the chosen stage, which stops the write there, and true at the
        // others, which lets them pass.
        store().setFaultHookForTesting([stage](engine::SettingsStore::WriteStage s) { return s != stage; });
        ASSERT_TRUE(world->loadSceneNow("MainMenu"));
        step();
        // Called directly, without the prompt, as the way to the reset does not matter here.
        menu().Reset();
        // The game is killed here: the file is the old store, every key of it.
        engine::SettingsStore reread(file);
        EXPECT_EQ(reread.getInt("CL_Police"), 9);
        EXPECT_EQ(reread.getInt("TotalMoney"), 4200);
        // The hook is taken out before the values are put back, or the flush below would be cut
        // off as well.
        store().setFaultHookForTesting(nullptr);
        // The reset emptied the store in memory although its write failed, so the values are set
        // again for the second stage.
        store().setInt("CL_Police", 9);
        store().setInt("TotalMoney", 4200);
        ASSERT_TRUE(store().flush());
    }
}

TEST_F(FrontEndScenes, ThePrivacyPageAndTheStoreLinksGoThroughTheDevice) {
    install();
    ASSERT_TRUE(bootToMenu());
    ASSERT_TRUE(tap("MainCanvas/Privacy"));
    ASSERT_TRUE(tap("MainCanvas/Rate"));
    ASSERT_TRUE(tap("MainCanvas/MoreGames"));
    // The launcher keeps the addresses in the order of the taps and opens nothing, so index 0 is
    // the privacy page, 1 the rating and 2 the other games.
    ASSERT_EQ(launcher->launched().size(), 3u);
    EXPECT_EQ(launcher->launched()[0], "https://example.com/privacy");
    // Finding the text at position 0 means that the address starts with it. What follows is left
    // open.
    EXPECT_EQ(launcher->launched()[1].rfind("https://store.example.com/apps/details?id=", 0), 0u);
    EXPECT_EQ(launcher->launched()[2].rfind("https://store.example.com/apps/search?q=pub", 0), 0u);
}

TEST_F(FrontEndScenes, ShareSendsTheStoreAddressAloneTwoFramesAfterTheTap) {
    install();
    ASSERT_TRUE(world->loadSceneNow("MainMenu"));
    step();
    ASSERT_TRUE(tap("MainCanvas/Share"));
    // Nothing may be sent in the frame of the tap itself. The three frames below leave one to
    // spare beyond the two that sharing waits.
    EXPECT_EQ(countRequestsStartingWith("device", "share"), 0u);
    step(3);
    // The whole request is compared, so any words added before or after the address would fail.
    EXPECT_EQ(countRequests("device", "share https://store.example.com/apps/details?id=com.example.fixture"), 1u);
}

TEST_F(FrontEndScenes, TheConsentOptionsButtonOpensThePrivacyFormOnlyWhenRequired) {
    for (auto region : {svc::ConsentRegion::NotRequired, svc::ConsentRegion::Required}) {
        SCOPED_TRACE(region == svc::ConsentRegion::Required ? "required" : "not required");
        // The region is part of the configuration and has to be set before install reads it.
        config->consent.region = region;
        install();
        ASSERT_TRUE(bootToSplash());
        ASSERT_TRUE(stepUntil([&] { return world->sceneName() == "MainMenu"; }, 60 * 14));
        step();
        engine::Button* button = buttonAt("MainCanvas/ConsentOptions");
        // The button stays in the menu in both regions, but it takes a tap just where the form is
        // required.
        EXPECT_EQ(button->interactable(), region == svc::ConsentRegion::Required);
        if (region == svc::ConsentRegion::Required) {
            ASSERT_TRUE(button->click());
            EXPECT_TRUE(logged("Showing privacy options form."));
        }
        // TearDown runs once, after the loop. Without these resets the second boot would meet the
        // instances of the first.
        game::AdManagement::instance.reset();
        game::MusicOn::instance.reset();
    }
}

TEST_F(FrontEndScenes, ABrokenSettingsFileLeavesAUsableMenuThatOpensAndSharesNothing) {
    install();
    // The broken file lies in the test's own folder. Its root is put in front of the others before
    // the menu loads, so it is found instead of the shipped settings.
    const std::filesystem::path root = dir.path() / "assets";
    std::filesystem::create_directories(root / "config");
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before anything reads it.
    std::ofstream(root / "config" / "frontend.json")
        << R"json({"format": "velmorra-frontend", "version": 1, "privacyPage": "javascript:alert(1)"})json";
    world->assets().addRootFront(root);
    ASSERT_TRUE(world->loadSceneNow("MainMenu"));
    step();
    EXPECT_TRUE(loggedContaining("frontend.json: /privacyPage: expected an http or https address"));
    ASSERT_TRUE(tap("MainCanvas/Share"));
    step(3);
    // The file has no fault in its sharing settings, yet nothing is shared: one refused entry
    // drops the settings as a whole.
    EXPECT_EQ(countRequestsStartingWith("device", "share"), 0u);
    EXPECT_TRUE(loggedContaining("nothing to share"));
    ASSERT_TRUE(tap("MainCanvas/Privacy"));
    // The tap is accepted and ends in a log line. The refused address must not reach the launcher
    // in any form.
    EXPECT_TRUE(launcher->launched().empty());
    EXPECT_TRUE(loggedContaining("no privacy page"));
    EXPECT_TRUE(tap("MainCanvas/Settings")) << "the rest of the menu still works";
}

TEST_F(FrontEndScenes, ABadPrivacyAddressIsRefusedWhenTheSettingsAreRead) {
    std::string error;
    // The text is well-formed JSON and the refusal comes from the address, whose scheme is neither
    // http nor https. The error names the key, so the faulty entry can be found.
    EXPECT_FALSE(game::FrontendSettings::fromText(
        R"({"format": "velmorra-frontend", "version": 1, "privacyPage": "file:///etc/passwd"})", "f.json", error));
    EXPECT_NE(error.find("/privacyPage"), std::string::npos) << error;
    // The scheme is right this time, but the address contains a space.
    EXPECT_FALSE(game::FrontendSettings::fromText(
        R"({"format": "velmorra-frontend", "version": 1, "storeWebAddress": "https://a.b/x y"})", "f.json", error));
    // This text also lacks a version, and the error still names the unknown key. A misspelt entry
    // is thus reported and not silently ignored.
    EXPECT_FALSE(game::FrontendSettings::fromText(R"({"format": "velmorra-frontend", "shareText": "x"})", "f.json", error));
    EXPECT_NE(error.find("unknown key"), std::string::npos);
    const auto ok = game::FrontendSettings::fromText(
        R"({"format": "velmorra-frontend", "version": 1, "privacyPage": "https://example.com/p"})", "f.json", error);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->privacyPage, "https://example.com/p");
}

}  // namespace

// Every scene a player spends time in tells her, once, that progress cannot be saved.
TEST_F(FrontEndScenes, EveryLongScreenShowsTheSaveNoticeWhenASaveFails) {
    install();
    // (The gameplay scene has its own in its popup canvas; these tests load a fixture in its place.)
    const std::pair<const char*, const char*> scenes[] = {{"MainMenu", "SaveCanvas/SaveNotice"},
                                                          {"LevelSelector", "SaveCanvas/SaveNotice"}};
    const std::filesystem::path blocker =
        std::filesystem::temp_directory_path() / ("velmorra-save-blocker-" + std::to_string(::getpid()));
    std::ofstream(blocker) << "a file where the data folder should be";
    for (const auto& [scene, notice] : scenes) {
        SCOPED_TRACE(scene);
        // A store whose folder is a file: no save can succeed, whoever runs the test.
        world->setSettings(std::make_unique<engine::SettingsStore>(blocker / "settings.json"));
        ASSERT_TRUE(world->loadSceneNow(scene));
        store().setInt("TotalMoney", 5);
        store().flush();
        // The notice reacts to the failed save on the following frame.
        step();
        ASSERT_TRUE(shown(notice));
        EXPECT_EQ(at(std::string(notice) + "/Text")->getComponent<engine::Text>()->text(),
                  engine::SaveProblemNotice::kMessage);
    }
    std::filesystem::remove(blocker);
}
