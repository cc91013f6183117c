// The ad manager on the local networks: the placements' gates and effects,
// the one-time initialisation and its load order, reloads, the app-open
// expiry on the device clock, the foreground hook, the T key and test mode.

#include "AdsTestWorld.h"

#include <chrono>

#include "engine/services/ServicesConfig.h"

using namespace adstest;
using game::AdManagement;

namespace {

using Placement = void (AdManagement::*)();

// One row serves both AdGate tests. The first treats the rows alike; the second branches on
// showsSomething, so a wrong flag makes the row fail there rather than pass unnoticed.
struct GatedPlacement {
    const char* name;
    Placement call;
    bool showsSomething;  // gate N: reads the network first
};
// GoogleTest finds PrintTo through argument-dependent lookup, so it has to stay in the same
// namespace as the struct. With it a failure prints the row's name; without it the raw bytes of
// the struct would be printed.
void PrintTo(const GatedPlacement& c, std::ostream* os) { *os << c.name; }

// The rows hold member function pointers, so one test body can call them with (ads.*call)(). A
// placement added to the manager is covered by the two gate tests once it has a row here.
const std::vector<GatedPlacement>& gatedPlacements() {
    static const std::vector<GatedPlacement> all = {
        {"ShowInterstitial", &AdManagement::ShowInterstitial, true},
        {"ShowInterstitialLoading", &AdManagement::ShowInterstitialLoading, true},
        {"ShowSmallBanner", &AdManagement::ShowSmallBanner, true},
        {"ShowSettingBanner", &AdManagement::ShowSettingBanner, true},
        {"ShowSuccessBanner", &AdManagement::ShowSuccessBanner, true},
        {"ShowLoadingBanner", &AdManagement::ShowLoadingBanner, true},
        {"HideSmallBanner", &AdManagement::HideSmallBanner, false},
        {"HideSettingBanner", &AdManagement::HideSettingBanner, false},
        {"HideSuccessBanner", &AdManagement::HideSuccessBanner, false},
        {"HideLoadingBanner", &AdManagement::HideLoadingBanner, false},
        {"HideAds", &AdManagement::HideAds, false},
    };
    return all;
}

class AdGate : public AdsTest, public ::testing::WithParamInterface<GatedPlacement> {};

// Everything asked of the ad networks after `from` entries of the journal.
std::vector<std::string> since(const std::vector<std::string>& all, std::size_t from) {
    // The start is clamped to the size, so a too large index gives an empty list instead of an
    // iterator past the end. With 5 entries, from 3 returns the last two, while from 9 becomes 5
    // and returns nothing.
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
}

// The same placement is called in three states of the manager: consent not yet settled, consent
// given but nothing initialised, and everything loaded. The first call must change nothing, the
// second must only start the initialisation, and the third must not start it again.
TEST_P(AdGate, TheFirstCallStartsTheInitialisationAndShowsNothing) {
    install();
    AdManagement& ads = makeManager();
    step();
    // While the consent status does not allow ads, the call cannot even start it.
    (ads.*GetParam().call)();
    EXPECT_FALSE(ads.isAdInitialized);
    EXPECT_EQ(countRequests("ads", "initialize"), 0u);

    services.consent->update({}, {});
    // The consent update is answered in a later frame, so the test steps until the service allows
    // ads. Calling the placement earlier would only repeat the refused call above.
    ASSERT_TRUE(stepUntil([&] { return services.consent->canRequestAds(); }));
    // The mark is taken after consent has settled and right before the call, with no frame in
    // between, so whatever follows it in the journal was asked by the call itself.
    const std::size_t before = requests("ads").size();
    (ads.*GetParam().call)();
    EXPECT_TRUE(ads.isAdInitialized);
    // The whole list is compared, not just the number of initialise requests, so one additional
    // show, hide or load in the same call fails the test.
    EXPECT_EQ(since(requests("ads"), before), std::vector<std::string>{"initialize"})
        << "the call that starts the initialisation shows, hides and loads nothing";
    // The second network writes to the journal under its own service name, which the list above
    // does not cover, so its shows are counted separately.
    EXPECT_EQ(countRequestsStartingWith("video", "show"), 0u);
    // The ads arrive once their loads complete; a second call initialises nothing more.
    ASSERT_TRUE(stepUntil([&] { return allLoaded(ads); }));
    (ads.*GetParam().call)();
    EXPECT_EQ(countRequests("ads", "initialize"), 1u);
}

// The small and large banners are put on screen first. That gives the hides something to act on,
// and lets the show placements prove that they leave visible ads alone when the network is gone.
// The ads are loaded before the network is cut, so a placement that shows nothing was stopped by
// its gate and not by a missing ad.
TEST_P(AdGate, WithoutANetworkOnlyHidesActAndTheyDoNotReadIt) {
    install();
    AdManagement& ads = bootedManager();
    ads.ShowSmallBanner();
    ads.ShowSuccessBanner();
    step();
    services.device->setReachability(svc::NetworkReachability::NotReachable);
    // The flag is set by hand to the opposite of the real state, as a marker. If it is false after
    // the call, the call has read the network; if it is still true, it has not.
    ads.isInternet = true;
    const std::size_t before = requests("ads").size();
    const std::size_t videoBefore = requests("video").size();
    (ads.*GetParam().call)();
    step();
    const auto asked = since(requests("ads"), before);
    if (GetParam().showsSomething) {
        EXPECT_FALSE(ads.isInternet) << "gate N reads the network first";
        EXPECT_TRUE(asked.empty()) << "found " << (asked.empty() ? "" : asked.front());
        EXPECT_EQ(requests("video").size(), videoBefore);
        EXPECT_TRUE(bannerVisible(kSmall) && bannerVisible(kLarge)) << "loaded ads are not shown or hidden either";
    } else {
        EXPECT_TRUE(ads.isInternet) << "hides and destroys skip the network read";
        // This has to be an ASSERT: with an empty list the loop below would check nothing and the
        // row would pass without the hide having acted.
        ASSERT_FALSE(asked.empty()) << "a hide still acts without the network";
        // rfind with position 0 tests for a prefix. A bannerShow is accepted among the hides
        // because HideSettingBanner and HideLoadingBanner bring the small banner back, and
        // bannerDestroy is what HideAds asks for.
        for (const auto& r : asked)
            EXPECT_TRUE(r.rfind("bannerHide", 0) == 0 || r.rfind("bannerShow", 0) == 0 ||
                        r.rfind("bannerDestroy", 0) == 0)
                << r;
    }
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores; GoogleTest rejects others when it registers the tests.
INSTANTIATE_TEST_SUITE_P(Placements, AdGate, ::testing::ValuesIn(gatedPlacements()),
                         [](const auto& p) { return std::string(p.param.name); });

// The calls run in the given order on a freshly booted manager, and the three flags describe the
// screen after the last one. An empty list therefore checks the state the boot itself leaves
// behind.
struct BannerCase {
    const char* name;
    std::vector<Placement> calls;
    bool small, large, loading;  // visible afterwards
};
void PrintTo(const BannerCase& c, std::ostream* os) { *os << c.name; }

class BannerPlacement : public AdsTest, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(BannerPlacement, LeavesTheBannersAsTheFlowExpects) {
    install();
    AdManagement& ads = bootedManager();
    for (Placement call : GetParam().calls) {
        (ads.*call)();
        // A frame passes after each call, so a row tests a sequence spread over frames rather than
        // several calls within one.
        step();
    }
    EXPECT_EQ(bannerVisible(kSmall), GetParam().small) << "small banner";
    EXPECT_EQ(bannerVisible(kLarge), GetParam().large) << "large banner";
    EXPECT_EQ(bannerVisible(kLoading), GetParam().loading) << "loading banner";
}

// The rows pin how the placements treat the small banner. The setting and loading banners take it
// down and their hides put it back, even if it was hidden before. The success banner leaves it
// alone, so a caller that wants the large banner by itself must call HideSmallBanner first. The
// last row calls three shows after HideAds, and none of them may bring a banner back.
const std::vector<BannerCase>& bannerCases() {
    using A = AdManagement;
    static const std::vector<BannerCase> all = {
        {"AfterBootEveryBannerIsLoadedAndHidden", {}, false, false, false},
        {"ShowSmallBanner", {&A::ShowSmallBanner}, true, false, false},
        {"HideSmallBanner", {&A::ShowSmallBanner, &A::HideSmallBanner}, false, false, false},
        {"ShowSettingBannerSwapsSmallForLarge", {&A::ShowSmallBanner, &A::ShowSettingBanner}, false, true, false},
        {"HideSettingBannerBringsTheSmallOneBackEvenAfterItWasHidden",
         {&A::HideSmallBanner, &A::ShowSettingBanner, &A::HideSettingBanner}, true, false, false},
        {"ShowSuccessBannerLeavesTheSmallOneAsItIs", {&A::ShowSmallBanner, &A::ShowSuccessBanner}, true, true, false},
        {"SuccessBoxHidesTheSmallOneFirst", {&A::ShowSmallBanner, &A::HideSmallBanner, &A::ShowSuccessBanner}, false,
         true, false},
        {"HideSuccessBanner", {&A::ShowSuccessBanner, &A::HideSuccessBanner}, false, false, false},
        {"ShowLoadingBannerSwapsSmallForLoading", {&A::ShowSmallBanner, &A::ShowLoadingBanner}, false, false, true},
        {"HideLoadingBannerBringsTheSmallOneBack", {&A::ShowLoadingBanner, &A::HideLoadingBanner}, true, false, false},
        {"HideAdsIsFinalForTheRun",
         {&A::ShowSmallBanner, &A::HideAds, &A::ShowSmallBanner, &A::ShowSettingBanner, &A::ShowLoadingBanner}, false,
         false, false},
    };
    return all;
}

INSTANTIATE_TEST_SUITE_P(Flow, BannerPlacement, ::testing::ValuesIn(bannerCases()),
                         [](const auto& p) { return std::string(p.param.name); });

// Both sides are checked: the manager must have dropped its pointers, and the ad service must have
// the banners as destroyed. A manager that merely forgot its pointers would pass the first check
// and leave the banners alive in the service.
TEST_F(AdsTest, HideAdsDestroysAndForgetsEveryBanner) {
    install();
    AdManagement& ads = bootedManager();
    ads.HideAds();
    EXPECT_FALSE(ads._bannerViewSmall || ads._bannerViewLarge || ads._bannerViewLargeLoading);
    for (const auto& unit : {kSmall, kLarge, kLoading})
        EXPECT_EQ(newest(svc::AdFormat::Banner, unit)->state, svc::AdState::Destroyed) << unit;
}

// The two drop flags remove an ad after the boot, which stands for a unit that has nothing ready.
// The expected unit is then the next one in the order of the placement.
struct InterstitialCase {
    const char* name;
    Placement call;
    bool dropHigh, dropLow;
    std::string expected;  // the unit that shows, or the second network's placement
};
void PrintTo(const InterstitialCase& c, std::ostream* os) { *os << c.name; }

class InterstitialPlacement : public AdsTest, public ::testing::WithParamInterface<InterstitialCase> {};

TEST_P(InterstitialPlacement, ShowsTheFirstReadyAdInItsOrder) {
    install();
    AdManagement& ads = bootedManager();
    // The second network loads separately from the main one, so its video gets a wait of its own.
    // Without it the rows that drop both interstitials could run before there is anything to fall
    // back to.
    ASSERT_TRUE(stepUntil([&] {
        const svc::AdRecord* video = newest(svc::AdFormat::PlacementVideo, kPlacement);
        return video && video->state == svc::AdState::Loaded;
    })) << "the second network's video did not load";
    if (GetParam().dropHigh) ads.DestroyAdInterstitialHigh();
    if (GetParam().dropLow) ads.DestroyAdInterstitialLow();
    (ads.*GetParam().call)();
    step();
    // The screen reports full-screen ads of both networks, so one comparison covers a main network
    // unit as well as the second network's placement.
    const svc::AdRecord* showing = services.context.screen->showingFullScreen();
    ASSERT_NE(showing, nullptr);
    EXPECT_EQ(showing->unit, GetParam().expected);
    // The second network must be asked exactly once when it is the expected fallback and not at
    // all otherwise. A placement that showed the high ad and asked for the video too would fail
    // here.
    EXPECT_EQ(countRequests("video", "show " + kPlacement), GetParam().expected == kPlacement ? 1u : 0u);
}

// The two placements try the main network's ads in opposite orders: ShowInterstitial takes high,
// then low, and ShowInterstitialLoading takes low, then high. Both turn to the second network
// last. Each order has three rows, one for each place in it.
const std::vector<InterstitialCase>& interstitialCases() {
    using A = AdManagement;
    static const std::vector<InterstitialCase> all = {
        {"ShowInterstitialPrefersHigh", &A::ShowInterstitial, false, false, kHigh},
        {"ShowInterstitialFallsToLow", &A::ShowInterstitial, true, false, kLow},
        {"ShowInterstitialFallsToTheSecondNetwork", &A::ShowInterstitial, true, true, kPlacement},
        {"ShowInterstitialLoadingPrefersLow", &A::ShowInterstitialLoading, false, false, kLow},
        {"ShowInterstitialLoadingFallsToHigh", &A::ShowInterstitialLoading, false, true, kHigh},
        {"ShowInterstitialLoadingFallsToTheSecondNetwork", &A::ShowInterstitialLoading, true, true, kPlacement},
    };
    return all;
}

INSTANTIATE_TEST_SUITE_P(Order, InterstitialPlacement, ::testing::ValuesIn(interstitialCases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AdsTest, InitialisesOnceAndLoadsEveryFormatInOrderAtTheNextUpdate) {
    install();
    AdManagement& ads = bootedManager();
    // The boot has already initialised the ads, so these two repeated calls must have no effect.
    // The counts of 1 below would become 2 if either of them started the work again.
    ads.InitializeAds();
    ads.CheckGameStatus();
    stepSeconds(1.0);

    EXPECT_EQ(countRequests("ads", "initialize"), 1u);
    EXPECT_EQ(log->count("Initialization complete."), 1u);
    EXPECT_EQ(countRequests("ads", "setRaiseAdEventsOnMainThread true"), 1u);
    EXPECT_EQ(countRequests("device", "setSleepTimeout never"), 1u);
    EXPECT_EQ(countRequests("video", "initialize 7654321"), 1u);
    EXPECT_EQ(countRequests("video", "load " + kPlacement), 1u) << "the second network loads once it is up";

    // The journal is read once in order, collecting the load requests as text and noting two
    // frames: the one in which the initialisation was answered and the one of the first load.
    std::vector<std::string> loads;
    std::uint64_t initAnswered = 0, firstLoad = 0;
    for (const auto& e : services.context.journal->entries()) {
        if (e.service != "ads") continue;
        if (e.kind == svc::JournalEntry::Kind::Event && e.name == "onInitializationComplete") initAnswered = e.frame;
        // Banner loads are matched by their full name, because the prefix test only finds names
        // that begin with "load", such as loadAppOpenAd.
        const bool load = e.kind == svc::JournalEntry::Kind::Request &&
                          (e.name == "bannerLoadAd" || e.name.rfind("load", 0) == 0);
        if (!load) continue;
        // This must come before the push_back, since the empty list is what marks the first load.
        if (loads.empty()) firstLoad = e.frame;
        loads.push_back(e.text());
    }
    // The order is part of the contract: the app-open ad first, then the three banners, the low
    // interstitial before the high one, and the two rewarded formats last. Reordering the loads in
    // the manager fails this comparison.
    const std::vector<std::string> expected = {
        "loadAppOpenAd " + kAppOpen,           "bannerLoadAd " + kSmall,       "bannerLoadAd " + kLarge,
        "bannerLoadAd " + kLoading,            "loadInterstitialAd " + kLow,   "loadInterstitialAd " + kHigh,
        "loadRewardedAd " + kRewarded,         "loadRewardedInterstitialAd " + kRewardedInterstitial};
    EXPECT_EQ(loads, expected);
    // If the answer arrives in frame 40, the first load must be in frame 41. Loading directly
    // inside the callback would give 40 and fail.
    EXPECT_EQ(firstLoad, initAnswered + 1) << "the loads wait for the manager's next update";

    for (const auto& [unit, size] : std::vector<std::pair<std::string, svc::AdSize>>{
             {kSmall, svc::AdSize::banner()}, {kLarge, svc::AdSize::mediumRectangle()},
             {kLoading, svc::AdSize::mediumRectangle()}}) {
        const svc::AdRecord* r = newest(svc::AdFormat::Banner, unit);
        ASSERT_NE(r, nullptr) << unit;
        EXPECT_EQ(r->size, size) << unit;
        EXPECT_EQ(r->position, svc::AdPosition::TopRight) << unit;
    }
}

// Either flag alone must switch to the test units, and with both off the live ones are used. Every
// case builds a world of its own from a copy of the fixture's settings, so the shared file is not
// changed.
TEST_F(AdsTest, TestModeFromTheSceneOrTheBuildUsesTheNetworksTestUnits) {
    struct Case {
        bool sceneFlag, fileFlag, expectTest;
    };
    for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
        SCOPED_TRACE(::testing::Message() << "scene " << c.sceneFlag << ", file " << c.fileFlag);
        TempDir root;
        std::filesystem::create_directories(root.path() / "config");
        std::ifstream in(fixtureRoot() + "/config/ads.json");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        // The text searched for is 17 characters long, quotes and space included. The fixture must
        // contain it with exactly this spacing: otherwise find returns npos and replace throws
        // std::out_of_range.
        if (c.fileFlag) text.replace(text.find("\"testMode\": false"), 17, "\"testMode\": true");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the world below can read it.
        std::ofstream(root.path() / "config" / "ads.json") << text;

        install();
        world->assets().addRootFront(root.path());
        AdManagement& ads = makeManager();
        // The scene flag is set before the first step and before CheckGameStatus, so it is in
        // place by the time the units are chosen.
        ads.enableTestMode = c.sceneFlag;
        step();
        ads.CheckGameStatus();
        ASSERT_TRUE(stepUntil([&] { return allLoaded(ads); }));
        stepSeconds(0.5);
        const auto asked = requests("ads");
        auto has = [&](const std::string& request) { return std::count(asked.begin(), asked.end(), request); };
        if (c.expectTest) {
            // The test units are shared by format: three banners load the same unit, and so do the
            // two interstitials. The counts of 3 and 2 show that no slot was skipped although the
            // units are equal.
            EXPECT_EQ(has("bannerLoadAd test/banner"), 3);
            EXPECT_EQ(has("loadInterstitialAd test/interstitial"), 2);
            EXPECT_EQ(has("loadRewardedAd test/rewarded"), 1);
            EXPECT_EQ(has("loadRewardedInterstitialAd test/rewarded-interstitial"), 1);
            EXPECT_EQ(has("loadAppOpenAd test/app-open"), 1);
            for (const auto& r : asked) EXPECT_EQ(r.find("unit/"), std::string::npos) << "a live unit in test mode: " << r;
            EXPECT_EQ(countRequests("video", "initialize 7654321 test"), 1u);
        } else {
            EXPECT_EQ(has("loadAppOpenAd " + kAppOpen), 1);
            EXPECT_EQ(countRequests("video", "initialize 7654321"), 1u);
        }
        // The next case installs again and expects its own counts of 1, so nothing of this run may
        // remain. The services are let go first, while the world still exists.
        services = {};
        world.reset();
    }
}

// The test unit is removed from the configuration before install. The format must then stay
// without an ad, with a log line naming it, and the live unit must not be requested in its place.
TEST_F(AdsTest, TestModeWithoutATestUnitLeavesTheFormatEmptyRatherThanUseALiveOne) {
    config->mainNetwork.testUnits.erase(svc::AdFormat::Rewarded);
    install();
    AdManagement& ads = makeManager();
    ads.enableTestMode = true;
    step();
    ads.CheckGameStatus();
    // A fixed time is stepped instead of waiting for allLoaded, because the rewarded ad is
    // expected not to arrive.
    stepSeconds(2.0);
    EXPECT_EQ(ads._rewardedId, "");
    EXPECT_EQ(ads._rewardedAd, nullptr);
    EXPECT_EQ(countRequests("ads", "loadRewardedAd " + kRewarded), 0u);
    EXPECT_TRUE(log->containsText("no test unit for rewarded"));
}

// The loaded check is a function because each format keeps its ad in a different field of the
// manager.
struct ReloadCase {
    const char* name;
    Placement show;
    std::string unit;
    std::string loadRequest;
    std::function<bool(const AdManagement&)> loaded;
};
void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }

class FullScreenReload : public AdsTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(FullScreenReload, AClosedAdIsReplacedByAFreshLoad) {
    install();
    AdManagement& ads = bootedManager();
    (ads.*GetParam().show)();
    step();
    ASSERT_EQ(showingUnit(), GetParam().unit);
    ASSERT_TRUE(services.context.screen->closeShowing());
    step(2);
    EXPECT_FALSE(GetParam().loaded(ads)) << "the field is empty until the replacement has loaded";
    ASSERT_TRUE(stepUntil([&] { return GetParam().loaded(ads); }));
    // Two loads are expected: the one at boot and the one after the close. A third would mean that
    // one close triggered two reloads.
    EXPECT_EQ(countRequests("ads", GetParam().loadRequest + " " + GetParam().unit), 2u);
    (ads.*GetParam().show)();
    step();
    EXPECT_EQ(showingUnit(), GetParam().unit) << "the replacement shows";
}

// The rows call the show method of a single format rather than a placement, so no fallback order
// can put another ad on screen.
const std::vector<ReloadCase>& reloadCases() {
    using A = AdManagement;
    static const std::vector<ReloadCase> all = {
        {"LowInterstitial", &A::ShowInterstitialAdLow, kLow, "loadInterstitialAd",
         [](const A& a) { return a._interstitialAdLow != nullptr; }},
        {"HighInterstitial", &A::ShowInterstitialAdHigh, kHigh, "loadInterstitialAd",
         [](const A& a) { return a._interstitialAdHigh != nullptr; }},
        {"Rewarded", &A::ShowAd, kRewarded, "loadRewardedAd", [](const A& a) { return a._rewardedAd != nullptr; }},
        {"RewardedInterstitial", &A::ShowRewardedInterstitialAd, kRewardedInterstitial, "loadRewardedInterstitialAd",
         [](const A& a) { return a._rewardedInterstitialAd != nullptr; }},
        {"AppOpen", &A::ShowAppOpenAd, kAppOpen, "loadAppOpenAd", [](const A& a) { return a._appOpenAd != nullptr; }},
    };
    return all;
}

INSTANTIATE_TEST_SUITE_P(Formats, FullScreenReload, ::testing::ValuesIn(reloadCases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AdsTest, WhileAClosedInterstitialReloadsThePlacementFallsThrough) {
    install();
    AdManagement& ads = bootedManager();
    ads.ShowInterstitial();
    step();
    ASSERT_EQ(showingUnit(), kHigh);
    services.context.screen->closeShowing();
    step(2);
    // The next call can only fall through while the high ad is missing. Had the replacement
    // already arrived, the placement would rightly show high again and the test would prove
    // nothing.
    ASSERT_EQ(ads._interstitialAdHigh, nullptr);
    ads.ShowInterstitial();
    step();
    EXPECT_EQ(showingUnit(), kLow);
}

// The manager's clock is replaced by the member now, which stepping frames does not move. Load
// times and expiries are therefore exact, and hours pass only where a test adds them.
class AppOpenExpiry : public AdsTest {
protected:
    AdManagement::Clock::time_point now = AdManagement::Clock::time_point(std::chrono::hours(480000));
    AdManagement& boot() {
        install();
        AdManagement& ads = makeManager();
        // The clock is set before the first step, so that the app-open ad loaded during the boot
        // is already stamped with it. The lambda captures this and reads now at each call, so
        // later changes to it are seen.
        ads.setDeviceClock([this] { return now; });
        step();
        ads.CheckGameStatus();
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a reference.
        EXPECT_TRUE(stepUntil([&] { return allLoaded(ads); }));
        return ads;
    }
};

TEST_F(AppOpenExpiry, ShowsOnlyWithinFourHoursOfItsLoad) {
    using namespace std::chrono;
    struct Case {
        seconds after;
        bool shows;
    };
    // The cases sit around the limit: 14399 seconds after the load the ad still shows, while at
    // exactly 14400 seconds it is already expired. The comparison in the manager must therefore be
    // strict.
    for (const Case c : {Case{hours(4) - seconds(1), true}, Case{hours(4), false}, Case{hours(4) + seconds(1), false},
                         Case{hours(30), false}}) {
        SCOPED_TRACE(::testing::Message() << c.after.count() << " s after the load");
        now = AdManagement::Clock::time_point(hours(480000));
        AdManagement& ads = boot();
        EXPECT_EQ(ads._expireTime, now + hours(4));
        now += c.after;
        ads.ShowAppOpenAd();
        step();
        ads.ShowAppOpenAd();  // an expired ad keeps showing nothing
        step();
        EXPECT_EQ(showingUnit(), c.shows ? kAppOpen : "");
        EXPECT_EQ(countRequests("ads", "loadAppOpenAd " + kAppOpen), 1u) << "an expired ad is not reloaded here";
        services = {};
        world.reset();
    }
}

// Counted from the first load, the old expiry is at 4:00. The ad shows at 3:00 and closes at 3:10,
// and its replacement expires at 7:10. The last show is at 6:10, which works only if the reload
// has moved the expiry.
TEST_F(AppOpenExpiry, AReplacementAfterACloseGetsANewExpiry) {
    AdManagement& ads = boot();
    now += std::chrono::hours(3);
    ads.ShowAppOpenAd();
    step();
    ASSERT_EQ(showingUnit(), kAppOpen);
    now += std::chrono::minutes(10);
    services.context.screen->closeShowing();
    step(2);  // the closed event forgets the shown ad
    ASSERT_EQ(ads._appOpenAd, nullptr);
    ASSERT_TRUE(stepUntil([&] { return ads._appOpenAd != nullptr; }));
    EXPECT_EQ(ads._expireTime, now + std::chrono::hours(4));
    now += std::chrono::hours(3);
    ads.ShowAppOpenAd();
    step();
    EXPECT_EQ(showingUnit(), kAppOpen) << "fresh by the new expiry, stale by the old one";
}

// The configuration makes app-open shows fail, not loads. The count of 2 is the boot's load plus
// the one after the failed show, and the last check waits for that replacement to arrive.
TEST_F(AppOpenExpiry, AFailedShowReloadsTheAd) {
    config->mainNetwork.formats[svc::AdFormat::AppOpen].failShow = true;
    AdManagement& ads = boot();
    ads.ShowAppOpenAd();
    step(2);
    EXPECT_EQ(showingUnit(), "");
    ASSERT_TRUE(stepUntil([&] { return countRequests("ads", "loadAppOpenAd " + kAppOpen) == 2; }));
    EXPECT_TRUE(stepUntil([&] { return ads._appOpenAd != nullptr; }));
}

// ShowAppOpenAd is not called here; the shows have to come from the manager's reaction to the
// device's state changes. The hour spent away stays below the four-hour limit, so the ad is still
// fresh on the return.
TEST_F(AppOpenExpiry, ComingBackToTheForegroundShowsAFreshAdOnce) {
    AdManagement& ads = boot();
    services.device->notifyAppState(svc::AppState::Background);
    step(2);
    EXPECT_EQ(showingUnit(), "") << "going to the background shows nothing";
    now += std::chrono::hours(1);
    services.device->notifyAppState(svc::AppState::Foreground);
    step(2);
    EXPECT_EQ(showingUnit(), kAppOpen);
    EXPECT_EQ(countRequestsStartingWith("ads", "show app-open"), 1u) << "one show for one return";
    // After the close a new one is loaded; the next return shows it.
    services.context.screen->closeShowing();
    step(2);  // the closed event forgets the shown ad
    ASSERT_EQ(ads._appOpenAd, nullptr);
    ASSERT_TRUE(stepUntil([&] { return ads._appOpenAd != nullptr; }));
    services.device->notifyAppState(svc::AppState::Background);
    step();
    services.device->notifyAppState(svc::AppState::Foreground);
    step(2);
    EXPECT_EQ(showingUnit(), kAppOpen);
}

TEST_F(AdsTest, TheTKeyPutsTimeBackToNormal) {
    install();
    makeManager();
    step();
    struct Case {
        const char* key;
        float expectedScale;
    };
    // The Y row is the control: another key must leave the scale at 0, so the 1 in the T row comes
    // from that key. Time is stopped again for each row, which also shows that the key is handled
    // while the scale is 0.
    for (const Case c : {Case{"Y", 0.0f}, Case{"T", 1.0f}}) {
        world->time().setTimeScale(0.0f);
        input->setKey(c.key, true);
        step();
        // The key is released and a frame stepped, so that the next row starts with no key held.
        input->setKey(c.key, false);
        step();
        EXPECT_EQ(world->time().timeScale(), c.expectedScale) << c.key;
    }
}

TEST_F(AdsTest, StorePagesOpenFromTheBuildSettings) {
    install();
    AdManagement& ads = makeManager();
    step();
    ads.RateUs();
    ads.MoreGames();
    step();
    // The publisher name must arrive escaped, spaces as %20 and the ampersand as %26. A bare
    // ampersand would end the query parameter and cut the name short after its second word.
    const std::vector<std::string> expected = {
        "https://store.example.com/apps/details?id=com.example.fixture",
        "https://store.example.com/apps/search?q=pub:Fixture%20Games%20%26%20Co"};
    EXPECT_EQ(launcher->launched(), expected);
}

}  // namespace
