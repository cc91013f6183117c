// The front end's parts of the shipped gameplay scene: the rating popup as
// shipped (its pick buttons stay while the lit stars change), the doubled
// reward and the in-level skip through a rewarded video (and without one),
// and the success screen's cross-promotion banner.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "FrontServicesWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/SuccessBanner.h"
#include "game/ads/WatchVideo.h"
#include "game/core/GameManager.h"
#include "game/core/PreSuccess.h"
#include "game/frontend/LevelManager.h"
#include "game/frontend/MusicOn.h"
#include "game/frontend/RateUs.h"

namespace {

using game::GameManager;

// The world argument is ignored. The reference comes from the static Instance handle and is
// dereferenced unchecked, so a scene with a living LevelManager must already be loaded.
game::LevelManager& LevelManagerFor(engine::World&) { return *game::LevelManager::Instance.get(); }

class GameplayOffers : public fronttest::FrontServices {
protected:
    // These handles are static and outlive a single test, so they are cleared here. Otherwise the
    // next test could find an object of this test's world.
    void TearDown() override {
        GameManager::Instance.reset();
        game::PreSuccess::Instance.reset();
        game::LevelManager::Instance.reset();
        game::MusicOn::instance.reset();
        game::AdManagement::instance.reset();
    }
    // The shipped gameplay scene on a police level; with `ads`, a booted ad manager with every format loaded.
    void play(int level, bool ads) {
        // Naming the base class also skips the tear-down of an older world that
        // FrontServices::install does, so a test calls play() once, while it has no world yet.
        adstest::AdsTest::install();  // the shipped MainScene, not the front-end fixture's
        store().setInt("CurrentMode", 0);
        store().setInt("Level", level);
        // Progress equals the level being played, so this is the newest open level and completing
        // it must raise the key: level 3 gives 4. The keys are written before the scene loads, so
        // its objects find them when they start.
        store().setInt("CL_Police", level);
        if (ads) {
            step();
            bootedManager();
        }
        ASSERT_TRUE(world->loadSceneNow("MainScene"));
        step();
        gm = GameManager::Instance.get();
        ASSERT_TRUE(gm);
    }
    // Reads the stored balance, so the checks see what was really paid and not what a label shows.
    int coins() { return store().getInt("TotalMoney"); }

    GameManager* gm = nullptr;
};

// Level numbers in the store start at 0, so 4 is the fifth level. The success box stays behind the
// rating popup and is expected only after Thanks is closed with Done.
TEST_F(GameplayOffers, TheShippedRatingPopupTakesStarsAndStoresTheRating) {
    play(4, false);
    gm->ShowSuccessBox();  // after level 5 an unrated game asks first
    step();
    ASSERT_TRUE(shown("PopupCanvas/RateBox"));
    const std::string stars = "PopupCanvas/RateBox/Stars/";
    for (int n = 1; n <= 5; ++n) {
        EXPECT_TRUE(shown(stars + "Star " + std::to_string(n))) << "every pick button is there to tap";
        EXPECT_FALSE(shown(stars + "Star " + std::to_string(n) + "/Lit"));
    }
    // Submit takes no input until a star has been picked, so an empty rating cannot be sent.
    EXPECT_FALSE(buttonAt(stars + "Submit")->interactable());
    ASSERT_TRUE(tap(stars + "Star 3"));
    // Picking star n lights stars 1 to n: after star 3, the Lit children of 1, 2 and 3 are active
    // and those of 4 and 5 are not.
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(shown(stars + "Star " + std::to_string(n) + "/Lit"), n <= 3) << n;
    // This works because only the Lit child is switched and the pick button itself stays active.
    // The lower pick must also put out star 3, not just light star 2.
    ASSERT_TRUE(tap(stars + "Star 2")) << "a star can be picked again";
    EXPECT_TRUE(shown(stars + "Star 2/Lit"));
    EXPECT_FALSE(shown(stars + "Star 3/Lit"));
    ASSERT_TRUE(tap(stars + "Submit"));
    EXPECT_EQ(store().getInt("Rated"), 1);
    EXPECT_TRUE(launcher->launched().empty()) << "two stars do not go to the store page";
    ASSERT_TRUE(shown("PopupCanvas/RateBox/Thanks"));
    ASSERT_TRUE(tap("PopupCanvas/RateBox/Thanks/Done"));
    EXPECT_FALSE(shown("PopupCanvas/RateBox"));
    EXPECT_TRUE(shown("PopupCanvas/SuccessBox"));
}

// Later leads straight to the success box, without the Thanks step that follows a submitted
// rating.
TEST_F(GameplayOffers, LaterOnTheShippedRatingPopupStoresNothing) {
    play(8, false);
    gm->ShowSuccessBox();
    step();
    ASSERT_TRUE(tap("PopupCanvas/RateBox/Stars/Later"));
    EXPECT_EQ(store().getInt("Rated"), 0);
    EXPECT_TRUE(shown("PopupCanvas/SuccessBox"));
}

TEST_F(GameplayOffers, TheDoubleRewardPaysTwoHundredMoreOnceTheVideoIsWatched) {
    play(1, true);
    gm->ShowSuccessBox();
    step();
    // The success screen has already paid its own 200 at this point. The offer adds the same
    // again, which makes the 400 expected below.
    ASSERT_EQ(coins(), 200);
    ASSERT_TRUE(shown("PopupCanvas/SuccessBox/Prompt"));
    ASSERT_TRUE(tap("PopupCanvas/SuccessBox/Prompt/Double"));
    step();
    EXPECT_EQ(showingUnit(), adstest::kRewarded);
    EXPECT_EQ(coins(), 200) << "nothing before the network reports the reward";
    // Long enough for the local rewarded ad to run to its end and report the reward.
    stepSeconds(2.5);
    EXPECT_EQ(coins(), 400);
    EXPECT_TRUE(shown("PopupCanvas/SuccessBox/Result"));
    EXPECT_FALSE(shown("PopupCanvas/SuccessBox/Prompt"));
    // A second reward reaching the offer now (the prompt is gone) pays nothing.
    world->findByPath("DoubleRewardVideo")->getComponent<game::WatchVideo>()->ifvideowatched();
    // The handler was called directly, without a video, so only the offer's own state can stop the
    // payment. A second payment would show here as 600.
    EXPECT_EQ(coins(), 400);
}

// No ad manager is booted here, so the tap on Double ends in the no-video popup and the balance
// stays at the 200 from the success screen.
TEST_F(GameplayOffers, WithoutAVideoTheDoubleRewardShowsTheNoVideoPopup) {
    play(1, false);
    gm->ShowSuccessBox();
    step();
    ASSERT_TRUE(tap("PopupCanvas/SuccessBox/Prompt/Double"));
    EXPECT_TRUE(shown("VideoCanvas/NoVideo"));
    EXPECT_TRUE(shown("VideoCanvas/VideoBack"));
    EXPECT_EQ(coins(), 200);
    ASSERT_TRUE(tap("VideoCanvas/NoVideo/OK"));
    EXPECT_FALSE(shown("VideoCanvas/NoVideo"));
    EXPECT_FALSE(shown("VideoCanvas/VideoBack"));
    // tap() succeeds only on a button that takes input, so this also proves that closing the popup
    // gave the success box its input back.
    EXPECT_TRUE(tap("PopupCanvas/SuccessBox/Prompt/Later")) << "the success popup goes on";
}

TEST_F(GameplayOffers, TheInLevelSkipCompletesTheLevelAfterTheVideo) {
    play(3, true);
    // The instruction box has to be dismissed before the skip button is used.
    ASSERT_TRUE(tap("PopupCanvas/InfoBox/OK"));
    step();
    ASSERT_TRUE(shown("ButtonsCanvas/SkipLevel"));
    ASSERT_TRUE(tap("ButtonsCanvas/SkipLevel"));
    step();
    EXPECT_EQ(showingUnit(), adstest::kRewarded);
    // While the video is only showing, progress must not move. It goes from 3 to 4 after the
    // reward.
    EXPECT_EQ(store().getInt("CL_Police"), 3);
    stepSeconds(2.5);
    // Event names count modes from 1 but levels from 0: stored mode 0 and level 3 give
    // Mode1LevelEnd3.
    EXPECT_TRUE(logged("analytics: event Mode1LevelEnd3"));
    EXPECT_EQ(store().getInt("CL_Police"), 4);
    EXPECT_EQ(store().getInt("Level"), 4);
    // Through the loading scene to the next level.
    EXPECT_TRUE(stepUntil([&] { return logged("analytics: event Mode1LevelStart4"); }));
}

TEST_F(GameplayOffers, TheGameLogsOnlyTheFourLevelEventFamilies) {
    // A boot, the menu, the level list, a level started and skipped through the rewarded video, the next level.
    adstest::AdsTest::install();  // the shipped scenes only
    ASSERT_TRUE(world->loadSceneNow("splash"));
    ASSERT_TRUE(stepUntil([&] { return world->sceneName() == "MainMenu"; }, 60 * 14));
    // The selector gets two steps to load and start before its LevelManager is used through the
    // static handle.
    world->loadScene("LevelSelector");
    step(2);
    LevelManagerFor(*world).selectMode(0);
    ASSERT_TRUE(tap("SelectorCanvas/LevelPanel/LevelView/Levels/Level 0"));
    // A loading scene stands between the choice and the gameplay, so the test polls for the
    // GameManager instead of counting frames.
    ASSERT_TRUE(stepUntil([&] { return GameManager::Instance.get() != nullptr; }, 600));
    step();
    // The first level opens with a cutscene; skipped, it hands over to the instruction box.
    ASSERT_TRUE(stepUntil([&] { return tap("GameCanvas/SkipButton"); }));
    // The step condition above does the tapping itself and is tried again until the button accepts
    // it. The instruction box may then need further frames to appear.
    ASSERT_TRUE(stepUntil([&] { return shown("PopupCanvas/InfoBox"); }));
    ASSERT_TRUE(tap("PopupCanvas/InfoBox/OK"));
    step();
    // The loading scene's interstitial closes first.
    ASSERT_TRUE(stepUntil([&] { return showingUnit().empty(); }));
    ASSERT_TRUE(tap("ButtonsCanvas/SkipLevel"));
    step();
    ASSERT_EQ(showingUnit(), adstest::kRewarded);
    // Waiting for the next level's start event makes sure that the whole skip has run before the
    // events are collected.
    ASSERT_TRUE(stepUntil([&] { return logged("analytics: event Mode1LevelStart1"); }, 600));
    // The level is 0 to 99 without a leading zero, so LevelStart7 matches while LevelStart07 and
    // LevelStart100 do not.
    const std::regex family("logEvent Mode[12]Level(Start|End)(0|[1-9][0-9]?)");
    std::vector<std::string> events;
    for (const auto& r : requests("analytics"))
        if (r.rfind("logEvent", 0) == 0) events.push_back(r);
    // The comparison is exact in order and number, so an extra, repeated or missing event fails
    // too. LevelEnd0 comes from the skip, not from playing the level.
    EXPECT_EQ(events, (std::vector<std::string>{"logEvent Mode1LevelStart0", "logEvent Mode1LevelEnd0",
                                                 "logEvent Mode1LevelStart1"}));
    for (const auto& e : events) EXPECT_TRUE(std::regex_match(e, family)) << e;
}

// --- The success banner ----------------------------------------------------------

class PromoBanner : public fronttest::FrontServices {
protected:
    // BannerNo is static and carries the turn from one banner object to the next. It is set to 0
    // before and after each test so that the first screen starts with picture 0 whatever ran
    // earlier.
    void SetUp() override {
        install();
        game::SuccessBanner::BannerNo = 0;
        engine::Object& canvas = world->createObject("Canvas");
        canvas.addComponent<engine::Canvas>();
        root = &canvas;
    }
    void TearDown() override { game::SuccessBanner::BannerNo = 0; }
    // One success screen: a banner appears, as the result screen does.
    game::SuccessBanner& show() {
        engine::Object& o = world->createObject("Banner", root);
        // The object stays inactive until its image, pictures and identifiers are set, so the
        // banner wakes with complete lists.
        o.setActive(false);
        o.addComponent<engine::RectTransform>();
        auto& image = o.addComponent<engine::Image>();
        auto& banner = o.addComponent<game::SuccessBanner>();
        banner.BannerImage = &image;
        for (int i = 0; i < 3; ++i) banner.BannerSprites.push_back(engine::SpriteAsset{"frontend/promo_" + std::to_string(i)});
        // Matched to BannerSprites by index: picture 1 opens the second identifier.
        banner.Bannerurl = {"com.example.one", "com.example.two", "com.example.three"};
        o.setActive(true);
        // Gives the newly active banner a frame to choose its picture before the caller looks at
        // it.
        step();
        return banner;
    }
    std::string picture(game::SuccessBanner& b) { return b.BannerImage->sprite().path; }
    engine::Object* root = nullptr;
};

// Three pictures and four screens show the wrap: the fourth screen is back at promo_0 and the
// first identifier.
TEST_F(PromoBanner, SuccessiveScreensShowThePicturesInTurnAndOpenTheAppShown) {
    const char* expected[] = {"frontend/promo_0", "frontend/promo_1", "frontend/promo_2", "frontend/promo_0"};
    const char* apps[] = {"com.example.one", "com.example.two", "com.example.three", "com.example.one"};
    for (int i = 0; i < 4; ++i) {
        game::SuccessBanner& banner = show();
        EXPECT_EQ(picture(banner), expected[i]);
        banner.BannerLink();
        // Each click must launch exactly once, so after screen i there are i + 1 launches.
        ASSERT_EQ(launcher->launched().size(), static_cast<std::size_t>(i + 1));
        EXPECT_EQ(launcher->launched().back(), std::string("https://store.example.com/apps/details?id=") + apps[i] +
                                                   "&referrer=utm_source=Velmorra");
        // The next round builds a new banner object, so the turn can only survive in the static
        // counter. The reference must not be used after this.
        world->destroy(banner.object());
        step();
    }
}

TEST_F(PromoBanner, AnIdentifierThatIsNoPackageIsRefused) {
    game::SuccessBanner& banner = show();
    // Entry 0 is the one in turn, because SetUp set the counter to 0. It is changed after the
    // banner has started, so the check has to happen at the click. The ampersand would otherwise
    // add a parameter of its own to the link.
    banner.Bannerurl[0] = "x&referrer=evil";
    banner.BannerLink();
    EXPECT_TRUE(launcher->launched().empty());
    EXPECT_TRUE(loggedContaining("is not a package identifier"));
}

// Neither an image nor any list is set, so both the first frame and the click must cope with empty
// data.
TEST_F(PromoBanner, ABannerWithoutPicturesSaysSoAndOpensNothing) {
    engine::Object& o = world->createObject("Empty", root);
    auto& banner = o.addComponent<game::SuccessBanner>();
    step();
    banner.BannerLink();
    EXPECT_TRUE(loggedContaining("no promotional pictures"));
    EXPECT_TRUE(launcher->launched().empty());
}

}  // namespace
