// The main ad network: initialisation, full-screen formats, banners, rewards,
// fill and the ownership of callbacks.

#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"

using namespace services_test;
using svc::AdFormat;
using svc::AdState;

namespace {

// Collects the answer to a load. The ad is held by its base class so that one struct serves all
// four full-screen formats. Holding it matters: an ad that nobody keeps is destroyed and leaves
// the screen.
struct Loaded {
    int answers = 0;
    std::shared_ptr<svc::FullScreenAd> ad;
    std::optional<svc::AdError> error;
};

// Adapts the typed load callbacks to the common Loaded struct. The ad type appears only in the
// return type, so it cannot be deduced and callers have to name it, as in
// into<svc::RewardedAd>(out).
template <class Ad>
svc::AdLoadCallback<Ad> into(std::shared_ptr<Loaded> out) {
    return [out](std::shared_ptr<Ad> ad, std::optional<svc::AdError> error) {
        ++out->answers;
        out->ad = std::move(ad);
        out->error = std::move(error);
    };
}

// Starts a load and returns without stepping, so answers is still 0 and the caller decides how
// many frames pass. This lets tests queue several loads in one frame or check the moment of the
// answer.
std::shared_ptr<Loaded> load(svc::MainAdNetwork& n, AdFormat f, const std::string& unit) {
    auto out = std::make_shared<Loaded>();
    switch (f) {
        case AdFormat::Interstitial: n.loadInterstitialAd(unit, {}, into<svc::InterstitialAd>(out)); break;
        case AdFormat::Rewarded: n.loadRewardedAd(unit, {}, into<svc::RewardedAd>(out)); break;
        case AdFormat::RewardedInterstitial:
            n.loadRewardedInterstitialAd(unit, {}, into<svc::RewardedInterstitialAd>(out));
            break;
        case AdFormat::AppOpen: n.loadAppOpenAd(unit, {}, into<svc::AppOpenAd>(out)); break;
        // The result of this branch would never be answered, so the failure is reported here and
        // not as a puzzling wait later.
        default: ADD_FAILURE() << "not a full-screen format of the main network";
    }
    return out;
}

// Finds the concrete class at run time, because the rewarded classes take a reward callback and
// the other two do not. For an interstitial or app-open ad onReward is dropped without notice.
void show(svc::FullScreenAd& ad, svc::Callback<const svc::Reward&> onReward = {}) {
    if (auto* a = dynamic_cast<svc::InterstitialAd*>(&ad)) return a->show();
    if (auto* a = dynamic_cast<svc::AppOpenAd*>(&ad)) return a->show();
    if (auto* a = dynamic_cast<svc::RewardedAd*>(&ad)) return a->show(std::move(onReward));
    if (auto* a = dynamic_cast<svc::RewardedInterstitialAd*>(&ad)) return a->show(std::move(onReward));
    ADD_FAILURE() << "unknown ad class";
}

// Records every event of an ad as "name" or "name: message".
void listen(svc::FullScreenAd& ad, std::shared_ptr<std::vector<std::string>> seen) {
    // The list is captured by value as a shared pointer, so the handlers keep it alive for as long
    // as the ad holds them. Failures are stored with their code, as in "failed 4: The ad has
    // already been shown.", so tests can compare both.
    ad.onAdFullScreenContentOpened([seen] { seen->push_back("opened"); });
    ad.onAdImpressionRecorded([seen] { seen->push_back("impression"); });
    ad.onAdClicked([seen] { seen->push_back("clicked"); });
    ad.onAdFullScreenContentClosed([seen] { seen->push_back("closed"); });
    ad.onAdFullScreenContentFailed([seen](const svc::AdError& e) {
        seen->push_back("failed " + std::to_string(e.code) + ": " + e.message);
    });
}

// Turns seconds into a number of frames at 60 a second. Adding 0.5 before the cut rounds to the
// nearest frame, so a product that lands just below a whole number does not lose one: 0.1 gives 6
// and 2.0 gives 120.
int frames(double seconds) { return static_cast<int>(seconds * 60 + 0.5); }

class ServicesMainNetwork : public ServicesTest {
protected:
    // Changes to config and options have to be made before this call. A failed ASSERT leaves this
    // helper only, not the test that called it.
    void installAndInitialize() {
        install();
        services.ads->initialize({});
        ASSERT_TRUE(stepUntil([&] { return services.ads->isInitialized(); }));
    }
    // Looks up the newest record of the ad's format, not the ad itself, so it is right only while
    // no later ad of that format has been requested. A Loaded without an ad is taken as an
    // interstitial, and 0 means that there is no record.
    int recordOf(const Loaded& l) const {
        const auto* r = services.context.screen->latest(l.ad ? l.ad->format() : AdFormat::Interstitial);
        return r ? r->id : 0;
    }
};

// --- Initialisation ---------------------------------------------------------

TEST_F(ServicesMainNetwork, InitialisationCompletesAfterItsLatencyAndAnswersEveryCaller) {
    install();
    int first = 0, second = 0;
    services.ads->initialize([&](const svc::InitializationStatus& s) {
        ++first;
        EXPECT_TRUE(s.adapters.at("local").ready);
    });
    // A second call while the first is still running does not start a new wait: both callers are
    // answered on the same frame.
    services.ads->initialize([&](const svc::InitializationStatus&) { ++second; });
    EXPECT_FALSE(services.ads->isInitialized());
    // The latency of 0.1 seconds is 6 frames. After 5 nothing may have been answered, and the next
    // step is the sixth.
    step(frames(0.1) - 1);
    EXPECT_EQ(first, 0) << "answered before the configured latency";
    step();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(services.ads->isInitialized());
    // Asked again once initialised: answered again, once, on a later frame.
    services.ads->initialize([&](const svc::InitializationStatus&) { ++first; });
    EXPECT_EQ(first, 1);
    step();
    EXPECT_EQ(first, 2);
    // Repeated calls are all journalled, including those that found the network already
    // initialising or ready.
    EXPECT_EQ(services.context.journal->requests("ads"),
              (std::vector<std::string>{"initialize", "initialize", "initialize"}));
}

// --- Full-screen lifecycle ---------------------------------------------------

class ServicesFullScreenLifecycle : public ServicesMainNetwork, public ::testing::WithParamInterface<AdFormat> {};

// Takes one ad of each format through its whole life on an exact count of frames. The record id
// ties the screen's view to the ad, so state changes can be checked from both sides.
TEST_P(ServicesFullScreenLifecycle, LoadCanShowShowCloseThenReload) {
    installAndInitialize();
    const AdFormat format = GetParam();
    const std::string unit = config->testUnit(format);
    auto loaded = load(*services.ads, format, unit);
    EXPECT_EQ(loaded->answers, 0) << "a load must never answer inside the call";
    // The record exists as soon as the load is requested, well before there is an ad to ask.
    const int id = services.context.screen->latest(format)->id;
    EXPECT_EQ(record(id).state, AdState::Loading);

    // Half a second is 30 frames: 29 pass here without an answer and the next one brings it.
    step(frames(0.5) - 1);
    EXPECT_EQ(loaded->answers, 0) << "answered before the load latency";
    step();
    ASSERT_EQ(loaded->answers, 1);
    ASSERT_TRUE(loaded->ad);
    EXPECT_FALSE(loaded->error);
    EXPECT_EQ(loaded->ad->format(), format);
    EXPECT_EQ(loaded->ad->adUnitId(), unit);
    EXPECT_TRUE(loaded->ad->canShowAd());
    EXPECT_EQ(record(id).state, AdState::Loaded);
    EXPECT_FALSE(record(id).visible);

    auto seen = std::make_shared<std::vector<std::string>>();
    listen(*loaded->ad, seen);
    // Games stop time while a full-screen ad shows; the ad runs on the unscaled clock all the same.
    world->time().setTimeScale(0.0f);
    show(*loaded->ad);
    // The state changes inside show(), unlike the events, which wait for a frame.
    EXPECT_EQ(record(id).state, AdState::Showing);
    EXPECT_TRUE(record(id).visible);
    // An ad that is on the screen cannot be shown a second time.
    EXPECT_FALSE(loaded->ad->canShowAd());
    EXPECT_EQ(services.context.screen->showingFullScreen()->id, id);
    const auto rect = record(id).rect;
    EXPECT_EQ(rect.width, 1280);
    EXPECT_EQ(rect.height, 720);
    EXPECT_TRUE(seen->empty()) << "events arrive in the frame loop, not inside show()";
    step();
    EXPECT_EQ(*seen, (std::vector<std::string>{"opened", "impression"}));

    // The close is due after 120 frames. One was stepped for the opening events, 118 follow here,
    // and the single step below is the last.
    step(frames(2.0) - 2);
    EXPECT_EQ(record(id).state, AdState::Showing) << "closed before headless.closeAdsAfterSeconds";
    step();
    EXPECT_EQ(record(id).state, AdState::Closed);
    EXPECT_FALSE(record(id).visible);
    // Only the last entry is compared, because listen() and the reward differ in what they record
    // and the exact close order is checked from the timeline further down.
    EXPECT_EQ(seen->back(), "closed");
    EXPECT_FALSE(loaded->ad->canShowAd());

    // An ad shows once.
    show(*loaded->ad);
    step();
    // The refusal arrives as an event on the next frame. It leaves the record at Closed and does
    // not turn it into a failed show.
    EXPECT_EQ(seen->back(), "failed 4: The ad has already been shown.");
    EXPECT_EQ(record(id).state, AdState::Closed);

    // The replacement is a new ad with its own record.
    world->time().setTimeScale(1.0f);
    auto again = load(*services.ads, format, unit);
    ASSERT_TRUE(stepUntil([&] { return again->answers == 1; }));
    ASSERT_TRUE(again->ad);
    EXPECT_TRUE(again->ad->canShowAd());
    // A different id proves that the old record was not reused for the new load.
    EXPECT_NE(services.context.screen->latest(format)->id, id);

    const std::string d = std::string(svc::adFormatName(format)) + " " + unit;
    const auto t = timeline("ads");
    const std::vector<std::string> expectedTail = {"< onAdFullScreenContentOpened " + d,
                                                   "< onAdImpressionRecorded " + d,
                                                   "< onAdFullScreenContentClosed " + d};
    // Looks for the three events directly after one another. In the rewarded formats the reward
    // comes between them, so an unbroken run cannot be expected and only the presence of the
    // reward is checked.
    auto at = std::search(t.begin(), t.end(), expectedTail.begin(), expectedTail.end());
    bool rewarded = format == AdFormat::Rewarded || format == AdFormat::RewardedInterstitial;
    if (rewarded) {
        // The reward falls between the impression and the close for the rewarded formats.
        EXPECT_NE(std::find(t.begin(), t.end(), "< onUserEarnedReward " + d), t.end());
    } else {
        EXPECT_NE(at, t.end()) << "opened, impression, closed in that order";
    }
}

INSTANTIATE_TEST_SUITE_P(Local, ServicesFullScreenLifecycle,
                         ::testing::Values(AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial,
                                           AdFormat::AppOpen),
                         [](const auto& p) {
                             std::string n = svc::adFormatName(p.param);
                             // GoogleTest does not accept hyphens in these names. std::remove
                             // moves the remaining characters forward, and erase cuts off what is
                             // left at the end.
                             n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                             return n;
                         });

// --- Failed loads --------------------------------------------------------------

struct LoadFailureCase {
    const char* name;
    std::function<void(svc::ServicesConfig&, svc::LocalServicesOptions&)> shape;
    // False leaves the network uninitialised, so the load itself has to answer with the error.
    bool initialize;
    std::string unit;  // empty: the format's test unit
    int code;
    std::string message;
    friend void PrintTo(const LoadFailureCase& c, std::ostream* os) { *os << c.name; }
};

class ServicesLoadFailure : public ServicesMainNetwork, public ::testing::WithParamInterface<LoadFailureCase> {};

// Whatever the cause, a failed load must look the same to the game: one answer, no ad, an error,
// and a record that ends in FailedToLoad.
TEST_P(ServicesLoadFailure, AnswersWithAnErrorAndNoAd) {
    const auto& c = GetParam();
    c.shape(*config, options);
    install();
    if (c.initialize) {
        services.ads->initialize({});
        ASSERT_TRUE(stepUntil([&] { return services.ads->isInitialized(); }));
    }
    auto loaded = load(*services.ads, AdFormat::Interstitial, c.unit.empty() ? config->testUnit(AdFormat::Interstitial)
                                                                             : c.unit);
    // Even a request that cannot succeed gets a record on the screen, the one made before
    // initialisation included.
    const int id = services.context.screen->latest(AdFormat::Interstitial)->id;
    ASSERT_TRUE(stepUntil([&] { return loaded->answers > 0; }));
    // Gives a second answer time to arrive, since the wait above stops at the first one.
    step(5);
    EXPECT_EQ(loaded->answers, 1);
    EXPECT_FALSE(loaded->ad);
    ASSERT_TRUE(loaded->error);
    EXPECT_EQ(loaded->error->code, c.code);
    EXPECT_EQ(loaded->error->message, c.message);
    EXPECT_EQ(record(id).state, AdState::FailedToLoad);
    // rfind with position 0 tests for a prefix, so the rest of the journal line is left open.
    EXPECT_EQ(services.context.journal->events("ads").back().rfind("onAdFailedToLoad interstitial", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Local, ServicesLoadFailure,
    ::testing::Values(
        LoadFailureCase{"NoFill", [](auto& c, auto&) { c.mainNetwork.formats[AdFormat::Interstitial].fill.kind = svc::FillPolicy::Kind::Never; },
                        true, "", svc::kAdErrorNoFill, "No fill."},
        LoadFailureCase{"ConfiguredFailure", [](auto& c, auto&) { c.mainNetwork.formats[AdFormat::Interstitial].failLoad = true; },
                        true, "", svc::kAdErrorInternal, "Internal error (configured load failure)."},
        LoadFailureCase{"Offline", [](auto&, auto& o) { o.offline = true; }, true, "", svc::kAdErrorNetwork,
                        "Network error: the device is offline."},
        LoadFailureCase{"BeforeInitialise", [](auto&, auto&) {}, false, "", svc::kAdErrorInvalidRequest,
                        "The network is not initialised; call initialize first."}),
    [](const auto& p) { return std::string(p.param.name); });

// The table's empty unit stands for the test unit, so the empty unit id gets its own check.
TEST_F(ServicesMainNetwork, AnEmptyUnitIdIsAnInvalidRequest) {
    installAndInitialize();
    auto loaded = load(*services.ads, AdFormat::Rewarded, "");
    // The bad unit id is reported through the callback like other load errors, not by the call
    // itself, so the test has to step frames.
    ASSERT_TRUE(stepUntil([&] { return loaded->answers > 0; }));
    ASSERT_TRUE(loaded->error);
    EXPECT_EQ(loaded->error->code, svc::kAdErrorInvalidRequest);
    EXPECT_EQ(loaded->error->message, "The ad unit id is empty.");
}

// --- Failed shows ---------------------------------------------------------------

TEST_F(ServicesMainNetwork, AConfiguredShowFailureRaisesContentFailedAndUsesTheAdUp) {
    // Affects showing alone. The load still succeeds, and the failure stays hidden until show().
    config->mainNetwork.formats[AdFormat::AppOpen].failShow = true;
    installAndInitialize();
    auto loaded = load(*services.ads, AdFormat::AppOpen, "u");
    ASSERT_TRUE(stepUntil([&] { return loaded->answers > 0; }));
    ASSERT_TRUE(loaded->ad);
    EXPECT_TRUE(loaded->ad->canShowAd()) << "the failure shows only when the ad is shown";
    auto seen = std::make_shared<std::vector<std::string>>();
    listen(*loaded->ad, seen);
    show(*loaded->ad);
    step();
    EXPECT_EQ(*seen, (std::vector<std::string>{"failed 0: The ad failed to show (configured show failure)."}));
    // A configured failure uses the ad up: its state becomes FailedToShow and it cannot be tried
    // again, unlike the refusal for a busy screen in the next test.
    EXPECT_EQ(record(recordOf(*loaded)).state, AdState::FailedToShow);
    EXPECT_FALSE(loaded->ad->canShowAd());
    // The failed ad must not keep the full-screen place, or later ads would be refused.
    EXPECT_FALSE(services.context.screen->showingFullScreen());
}

// Compares two refusals. A busy screen is temporary and leaves the second ad ready to show,
// whereas a destroyed ad stays unusable.
TEST_F(ServicesMainNetwork, ShowRefusalsLeaveTheAdAsItWas) {
    installAndInitialize();
    auto first = load(*services.ads, AdFormat::Interstitial, "a");
    auto second = load(*services.ads, AdFormat::Interstitial, "b");
    // A different format, so that its record can be found as the latest rewarded one without being
    // confused with the two interstitials.
    auto third = load(*services.ads, AdFormat::Rewarded, "c");
    ASSERT_TRUE(stepUntil([&] { return first->answers && second->answers && third->answers; }));
    auto seen2 = std::make_shared<std::vector<std::string>>();
    auto seen3 = std::make_shared<std::vector<std::string>>();
    listen(*second->ad, seen2);
    listen(*third->ad, seen3);

    show(*first->ad);
    show(*second->ad);  // another full-screen ad is on the screen
    third->ad->destroy();
    show(*third->ad);
    // One frame delivers both refusals, each to the handlers of its own ad.
    step();
    EXPECT_EQ(*seen2, (std::vector<std::string>{"failed 5: Another full-screen ad is showing."}));
    EXPECT_EQ(*seen3, (std::vector<std::string>{"failed 6: The ad has been destroyed."}));
    EXPECT_TRUE(second->ad->canShowAd()) << "refused while another ad showed, it may show later";
    EXPECT_FALSE(third->ad->canShowAd());
    EXPECT_EQ(services.context.screen->latest(AdFormat::Rewarded)->state, AdState::Destroyed);
}

// --- Rewards ------------------------------------------------------------------

struct RewardCase {
    const char* name;
    double videoSeconds;
    bool headless;
    double closeAfter;  // headless: the configured close; window: when the user closes it
    bool earns;
    friend void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.name; }
};

class ServicesRewardedWatch : public ServicesMainNetwork, public ::testing::WithParamInterface<RewardCase> {};

// Plays one rewarded ad to its close, then goes on stepping, so that both a missing reward and a
// late or repeated one are caught.
TEST_P(ServicesRewardedWatch, PaysOnlyWhenWatchedToTheEnd) {
    const auto& c = GetParam();
    config->mainNetwork.formats[AdFormat::Rewarded].videoSeconds = c.videoSeconds;
    // The reward comes from the configuration, and the callback below checks that type and amount
    // arrive unchanged.
    config->mainNetwork.reward = {"Coins", 25};
    config->headless.closeAdsAfterSeconds = c.closeAfter;
    options.headless = c.headless;
    installAndInitialize();
    auto loaded = load(*services.ads, AdFormat::Rewarded, "r");
    ASSERT_TRUE(stepUntil([&] { return loaded->answers > 0; }));
    auto seen = std::make_shared<std::vector<std::string>>();
    listen(*loaded->ad, seen);
    int rewards = 0;
    // Writes into the same list as listen(), which shows where the reward falls among the other
    // events.
    show(*loaded->ad, [&, seen](const svc::Reward& r) {
        ++rewards;
        EXPECT_EQ(r.type, "Coins");
        EXPECT_EQ(r.amount, 25);
        seen->push_back("reward");
    });
    const int id = recordOf(*loaded);
    if (c.headless) {
        ASSERT_TRUE(stepUntil([&] { return record(id).state == AdState::Closed; }));
    } else {
        stepSeconds(c.closeAfter);
        // Without the headless close the ad stays up even after its video has ended: in
        // UserWatchesItAll it is still showing at 3.0 seconds, twice the length of the video.
        EXPECT_EQ(record(id).state, AdState::Showing) << "a window run waits for the user";
        EXPECT_TRUE(services.context.screen->close(id));
        step();
    }
    // Runs past the point where the video would have ended. In UserClosesEarly the close is at 0.5
    // seconds, so a timer still running would pay at 1.5 seconds, within these 95 frames.
    step(frames(c.videoSeconds) + 5);  // nothing may pay after the close
    EXPECT_EQ(rewards, c.earns ? 1 : 0);
    EXPECT_EQ(record(id).rewardEarned, c.earns);
    if (c.earns) EXPECT_EQ(*seen, (std::vector<std::string>{"opened", "impression", "reward", "closed"}));
    else EXPECT_EQ(*seen, (std::vector<std::string>{"opened", "impression", "closed"}));
}

// The boundary case closes at 1.5 seconds, exactly when the video ends, and still pays: the reward
// is handed out before the close. At 1.0 seconds the same video pays nothing.
INSTANTIATE_TEST_SUITE_P(Local, ServicesRewardedWatch,
                         ::testing::Values(RewardCase{"HeadlessClosesAfterTheEnd", 1.5, true, 2.0, true},
                                           RewardCase{"HeadlessClosesAtTheEnd", 1.5, true, 1.5, true},
                                           RewardCase{"HeadlessClosesEarly", 1.5, true, 1.0, false},
                                           RewardCase{"UserClosesEarly", 1.5, false, 0.5, false},
                                           RewardCase{"UserWatchesItAll", 1.5, false, 3.0, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// --- Banners -------------------------------------------------------------------

TEST_F(ServicesMainNetwork, BannerCreateLoadShowHideDestroy) {
    installAndInitialize();
    auto banner = services.ads->createBannerView("small", svc::AdSize::banner(), svc::AdPosition::TopRight);
    auto large = services.ads->createBannerView("large", svc::AdSize::mediumRectangle(), svc::AdPosition::TopRight);
    // The records are in order of creation, so the first is the small banner and the last, read
    // further down, is the large one.
    const int id = services.context.screen->ofFormat(AdFormat::Banner).front().id;
    int loadedEvents = 0, impressions = 0;
    banner->onBannerAdLoaded([&] { ++loadedEvents; });
    banner->onAdImpressionRecorded([&] { ++impressions; });
    EXPECT_EQ(record(id).state, AdState::Created);
    EXPECT_TRUE(banner->isShown()) << "a new banner view is visible until hidden";

    // Loaded invisibly, as the game does: load, then hide at once.
    banner->loadAd({});
    // Hiding during the load does not cancel it; the banner still loads and fires its loaded
    // event.
    banner->hide();
    large->loadAd({});
    EXPECT_EQ(record(id).state, AdState::Loading);
    ASSERT_TRUE(stepUntil([&] { return banner->isLoaded(); }));
    step();
    EXPECT_EQ(loadedEvents, 1);
    EXPECT_FALSE(record(id).visible);
    EXPECT_EQ(impressions, 0) << "a hidden banner makes no impression";

    banner->show();
    // The impression is delivered in the frame loop, so the count is read after a step.
    step();
    EXPECT_TRUE(record(id).visible);
    EXPECT_EQ(impressions, 1);
    // Top right, in pixels with the origin at the bottom left.
    const auto r = record(id).rect;
    // The banner touches the right and top edges: x is 1280 - 320 = 960 and y is 720 - 50 = 670,
    // measured to its lower left corner.
    EXPECT_EQ(r.x, 1280 - 320);
    EXPECT_EQ(r.y, 720 - 50);
    EXPECT_EQ(r.width, 320);
    EXPECT_EQ(r.height, 50);
    const auto lr = services.context.screen->ofFormat(AdFormat::Banner).back();
    // The large one shares the corner but not the size, so its corner is at 980, 470. Its position
    // does not depend on the small banner.
    EXPECT_EQ(lr.rect.x, 1280 - 300);
    EXPECT_EQ(lr.rect.y, 720 - 250);
    EXPECT_EQ(lr.rect.width, 300);
    EXPECT_EQ(lr.rect.height, 250);
    // The rectangle is worked out again inside this call: x moves from 960 to 480 without a new
    // load or a step.
    services.context.screen->setScreenSize(800, 600);
    EXPECT_EQ(record(id).rect.x, 800 - 320) << "the banner follows the window's size";

    banner->hide();
    banner->show();
    step();
    // The impression belongs to the loaded ad, not to the act of showing it, so hiding and showing
    // again leaves the count at 1.
    EXPECT_EQ(impressions, 1) << "showing the same loaded banner again is not a new impression";
    banner->hide();
    EXPECT_FALSE(record(id).visible);
    // Hiding clears the wish to be shown but keeps the loaded ad, so a later show() needs no new
    // load.
    EXPECT_TRUE(record(id).shown == false && banner->isLoaded());

    banner->destroy();
    EXPECT_TRUE(banner->isDestroyed());
    EXPECT_EQ(record(id).state, AdState::Destroyed);
    // Showing a destroyed banner does not bring it back. The call is logged as ignored, yet it
    // still appears as the last request in the journal.
    banner->show();
    EXPECT_FALSE(record(id).visible);
    EXPECT_TRUE(log->containsText("bannerShow on the destroyed banner small is ignored"));
    EXPECT_EQ(services.context.journal->requests("ads"),
              (std::vector<std::string>{"initialize", "createBannerView small 320x50 top-right",
                                        "createBannerView large 300x250 top-right", "bannerLoadAd small",
                                        "bannerHide small", "bannerLoadAd large", "bannerShow small", "bannerHide small",
                                        "bannerShow small", "bannerHide small", "bannerDestroy small",
                                        "bannerShow small"}));
}

// Covers a game that just drops its banner. Releasing the last reference must have the same effect
// as destroy(), or the banner would stay on the screen with nobody able to remove it.
TEST_F(ServicesMainNetwork, ABannerReleasedWithoutDestroyLeavesTheScreen) {
    installAndInitialize();
    auto banner = services.ads->createBannerView("small", svc::AdSize::banner(), svc::AdPosition::Bottom);
    banner->loadAd({});
    ASSERT_TRUE(stepUntil([&] { return banner->isLoaded(); }));
    const int id = services.context.screen->latest(AdFormat::Banner)->id;
    EXPECT_TRUE(record(id).visible);
    EXPECT_EQ(record(id).rect.y, 0);
    // Centred at the bottom: (1280 - 320) / 2 = 480.
    EXPECT_EQ(record(id).rect.x, (1280 - 320) / 2.0f);
    banner.reset();
    EXPECT_FALSE(record(id).visible);
    EXPECT_EQ(record(id).state, AdState::Destroyed);
}

// --- Fill ratio -----------------------------------------------------------------

std::vector<bool> fills(double ratio, std::uint32_t seed, int count) {
    // Makes a fresh draw for each call, so the sequence starts at the seed again and equal
    // arguments can be compared.
    svc::FillDraw draw({svc::FillPolicy::Kind::Ratio, ratio, seed});
    std::vector<bool> out;
    for (int i = 0; i < count; ++i) out.push_back(draw.next());
    return out;
}

TEST(ServicesFill, ARatioRepeatsPerSeedAndKeepsItsShare) {
    EXPECT_EQ(fills(0.5, 7, 64), fills(0.5, 7, 64)) << "the same seed must give the same answers";
    // Over 64 draws two seeds have to differ somewhere, which shows that the seed is really used.
    EXPECT_NE(fills(0.5, 7, 64), fills(0.5, 8, 64));
    for (double ratio : {0.0, 0.25, 0.5, 0.9, 1.0}) {
        // The seed is fixed, so the outcome does not vary between runs. The margin of 0.04 is 80
        // of 2000 draws: for a ratio of 0.25, between 420 and 580 fills are accepted.
        const auto f = fills(ratio, 3, 2000);
        const double share = static_cast<double>(std::count(f.begin(), f.end(), true)) / 2000.0;
        EXPECT_NEAR(share, ratio, 0.04) << "ratio " << ratio;
    }
}

TEST_F(ServicesMainNetwork, AFillRatioDecidesEachLoadInRequestOrder) {
    config->mainNetwork.formats[AdFormat::Interstitial].fill = {svc::FillPolicy::Kind::Ratio, 0.5, 11};
    installAndInitialize();
    // Draws the same sequence outside the network, with the same ratio and seed, to predict which
    // of the twelve loads get an ad.
    const auto expected = fills(0.5, 11, 12);
    std::vector<std::shared_ptr<Loaded>> loads;
    for (int i = 0; i < 12; ++i) loads.push_back(load(*services.ads, AdFormat::Interstitial, "u"));
    // Another format's loads draw from their own sequence and do not shift this one.
    load(*services.ads, AdFormat::Rewarded, "r");
    // The interstitials were requested in one frame with the same latency, so waiting for the last
    // covers those before it.
    ASSERT_TRUE(stepUntil([&] { return loads.back()->answers > 0; }));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(static_cast<bool>(loads[i]->ad), expected[i]) << "load " << i;
}

// --- Callbacks owned by components ------------------------------------------------

class SvcAdClient : public engine::Component {
public:
    // Tests copy this pointer before destroying the component, so the count can still be read
    // afterwards.
    std::shared_ptr<Loaded> loaded = std::make_shared<Loaded>();
    bool throwOnAnswer = false;
    // Asks for the ad from within a component hook, which makes the component the owner of the
    // callback. The two tests below depend on that: the answer is dropped when the component is
    // gone, and errors are reported under its name.
    void onStart() override {
        auto* ads = world().service<svc::MainAdNetwork>();
        auto out = loaded;
        // Copied into the callback together with the Loaded pointer, so the callback does not
        // touch the component itself.
        const bool fail = throwOnAnswer;
        ads->loadInterstitialAd("owned", {}, [out, fail](std::shared_ptr<svc::InterstitialAd> ad, std::optional<svc::AdError>) {
            ++out->answers;
            out->ad = std::move(ad);
            if (fail) throw std::runtime_error("the client broke");
        });
    }
};

}  // namespace

VELMORRA_REGISTER(SvcAdClient) {}

namespace {

TEST_F(ServicesMainNetwork, AnAnswerForADestroyedComponentIsDropped) {
    installAndInitialize();
    auto& object = world->createObject("Client");
    auto& client = object.addComponent<SvcAdClient>();
    auto loaded = client.loaded;
    step();  // onStart asks for the ad
    ASSERT_EQ(services.context.journal->requests("ads").back(), "loadInterstitialAd owned");
    // Destroyed after the request and before the answer, the moment at which a callback could
    // reach an owner that no longer exists.
    world->destroy(object);
    // Waits on the journal, because the answer count is expected to stay 0 and cannot show that
    // the load has finished.
    ASSERT_TRUE(stepUntil([&] { return services.context.journal->events("ads").size() >= 2; }));
    step(3);
    EXPECT_EQ(loaded->answers, 0);
    // Nobody holds the ad, so it is gone from the screen too.
    EXPECT_EQ(services.context.screen->latest(AdFormat::Interstitial)->state, AdState::Destroyed);
}

TEST_F(ServicesMainNetwork, AnAnswerThatThrowsIsReportedWithItsComponentAndTheFrameGoesOn) {
    installAndInitialize();
    auto& object = world->createObject("Client");
    auto& client = object.addComponent<SvcAdClient>();
    // Has to be set before the first step, since onStart copies the flag when it asks for the ad.
    client.throwOnAnswer = true;
    auto loaded = client.loaded;
    auto other = load(*services.ads, AdFormat::Interstitial, "other");  // answered in the same delivery, after it
    step();
    ASSERT_TRUE(stepUntil([&] { return loaded->answers > 0; }));
    step();
    EXPECT_TRUE(log->containsText("the client broke"));
    // The report names the component class, the event and the object, so the faulty callback can
    // be found among many.
    EXPECT_TRUE(log->containsText("SvcAdClient.onAdLoaded on \"Client\""));
    // The exception must not cost another caller its answer, nor cause that answer to be given
    // twice.
    EXPECT_EQ(other->answers, 1);
}

// Consent warns but does not block at this level: the ad is still delivered, marked as not
// personalised, and holding loads back until consent is left to the game.
TEST_F(ServicesMainNetwork, LoadsWhileConsentForbidsAdsAreServedWithAWarning) {
    config->consent.region = svc::ConsentRegion::Required;
    installAndInitialize();
    // No update has been run, so the status is still undetermined although the region is Required.
    EXPECT_TRUE(log->containsText("ads: initialisation while the consent status (undetermined) does not allow ads"));
    auto loaded = load(*services.ads, AdFormat::Interstitial, "u");
    ASSERT_TRUE(stepUntil([&] { return loaded->answers > 0; }));
    EXPECT_TRUE(loaded->ad);
    EXPECT_TRUE(log->containsText("ads: a interstitial load while the consent status"));
    EXPECT_FALSE(record(recordOf(*loaded)).personalised);
}

}  // namespace
