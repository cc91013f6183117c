#pragma once
// A world for the ad code's tests: the local ad networks, consent facility
// and device installed from a configuration the test shapes first, the ads
// fixture root (its config/ads.json names one unit per placement), and
// headless frames of 1/60 s.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/services/LocalServices.h"
#include "game/ads/AdManagement.h"
#include "game/ads/AdsConsentController.h"

namespace adstest {

namespace svc = engine::services;

constexpr double kFrame = 1.0 / 60.0;

// The units of tests/fixtures/ads/config/ads.json.
inline const std::string kSmall = "unit/small-banner";
inline const std::string kLarge = "unit/large-banner";
inline const std::string kLoading = "unit/loading-banner";
inline const std::string kLow = "unit/interstitial-low";
inline const std::string kHigh = "unit/interstitial-high";
inline const std::string kRewarded = "unit/rewarded";
inline const std::string kRewardedInterstitial = "unit/rewarded-interstitial";
inline const std::string kAppOpen = "unit/app-open";
inline const std::string kPlacement = "Video_Fixture";

inline std::string fixtureRoot() { return std::string(VELMORRA_TEST_FIXTURES) + "/ads"; }

// Latencies of a few frames each, so a whole boot takes well under a second.
inline std::shared_ptr<svc::ServicesConfig> fastConfig() {
    auto c = std::make_shared<svc::ServicesConfig>();
    c->headless.closeAdsAfterSeconds = 2.0;
    c->headless.answerConsentAfterSeconds = 0.5;
    c->mainNetwork.initLatency = 0.1;
    for (auto f : {svc::AdFormat::Banner, svc::AdFormat::Interstitial, svc::AdFormat::Rewarded,
                   svc::AdFormat::RewardedInterstitial, svc::AdFormat::AppOpen}) {
        c->mainNetwork.testUnits[f] = std::string("test/") + svc::adFormatName(f);
        c->mainNetwork.formats[f].latency = 0.25;
        c->mainNetwork.formats[f].videoSeconds = 1.0;
    }
    c->consent.latency = 0.1;
    c->consent.region = svc::ConsentRegion::NotRequired;
    c->secondNetwork.initLatency = 0.1;
    c->secondNetwork.video.latency = 0.25;
    c->secondNetwork.video.videoSeconds = 1.0;
    c->device.storeWebBase = "https://store.example.com/apps/";
    return c;
}

class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        m_path = std::filesystem::temp_directory_path() /
                 ("velmorra-ads-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

class AdsTest : public ::testing::Test {
protected:
    AdsTest() : m_scope(log) {
        options.dataDir = dir.path();
        options.launcher = launcher;
    }
    ~AdsTest() override {
        services = {};
        world.reset();
    }

    // Builds the world and installs the services; call after shaping `config` and `options`.
    void install() {
        world = std::make_unique<engine::World>();
        world->assets().addRootFront(fixtureRoot());
        world->addInputSource(input);
        services = svc::installLocalServices(*world, config, options);
    }
    // As if an earlier run had stored this consent status on the device.
    void storeConsent(const std::string& status, const std::string& privacy) {
        std::ofstream(dir.path() / "consent.json")
            << R"({"format": "velmorra-consent", "version": 1, "consentStatus": ")" << status
            << R"(", "privacyOptions": ")" << privacy << R"(", "userConsented": true, "underAge": false})";
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world->step(kFrame);
    }
    void stepSeconds(double seconds) { step(static_cast<int>(seconds * 60.0 + 0.5)); }
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            world->step(kFrame);
        }
        return done();
    }

    // The ad manager and its consent controller on one object, as the boot scene holds them.
    game::AdManagement& makeManager(const std::string& name = "AdManager") {
        engine::Object& o = world->createObject(name);
        auto& ads = o.addComponent<game::AdManagement>();
        ads._consentController = &o.addComponent<game::AdsConsentController>();
        return ads;
    }

    // A manager on a network and a consent status that allow ads, booted and
    // with every format loaded (the state every later placement starts from).
    game::AdManagement& bootedManager() {
        game::AdManagement& ads = makeManager();
        step();
        ads.CheckGameStatus();
        EXPECT_TRUE(stepUntil([&] { return allLoaded(ads); })) << "the formats did not all load";
        return ads;
    }
    static bool allLoaded(const game::AdManagement& ads) {
        return ads._appOpenAd && ads._interstitialAdLow && ads._interstitialAdHigh && ads._rewardedAd &&
               ads._rewardedInterstitialAd && ads._bannerViewSmall && ads._bannerViewSmall->isLoaded() &&
               ads._bannerViewLarge && ads._bannerViewLarge->isLoaded() && ads._bannerViewLargeLoading &&
               ads._bannerViewLargeLoading->isLoaded();
    }

    std::vector<std::string> requests(const std::string& service) const {
        return services.context.journal->requests(service);
    }
    std::size_t countRequests(const std::string& service, const std::string& text) const {
        const auto seen = requests(service);
        return static_cast<std::size_t>(std::count(seen.begin(), seen.end(), text));
    }
    std::size_t countRequestsStartingWith(const std::string& service, const std::string& prefix) const {
        std::size_t n = 0;
        for (const auto& r : requests(service)) n += r.rfind(prefix, 0) == 0;
        return n;
    }
    // The newest ad of a format and unit on the ad screen, if any.
    const svc::AdRecord* newest(svc::AdFormat format, const std::string& unit) const {
        const svc::AdRecord* found = nullptr;
        for (const auto& r : services.context.screen->ofFormat(format))
            if (r.unit == unit) found = services.context.screen->find(r.id);
        return found;
    }
    bool bannerVisible(const std::string& unit) const {
        const svc::AdRecord* r = newest(svc::AdFormat::Banner, unit);
        return r && r->visible;
    }
    // The units of the full-screen ads on the screen now.
    std::string showingUnit() const {
        const svc::AdRecord* r = services.context.screen->showingFullScreen();
        return r ? r->unit : std::string();
    }

    std::shared_ptr<svc::ServicesConfig> config = fastConfig();
    svc::LocalServicesOptions options;
    std::shared_ptr<svc::RecordingLauncher> launcher = std::make_shared<svc::RecordingLauncher>();
    std::shared_ptr<engine::ScriptedInput> input = std::make_shared<engine::ScriptedInput>();
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    TempDir dir;
    std::unique_ptr<engine::World> world;
    svc::LocalServices services;

private:
    engine::ScopedLogSink m_scope;
};

}  // namespace adstest
