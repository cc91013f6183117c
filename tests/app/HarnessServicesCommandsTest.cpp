// The harness's service commands: a script sees what the services were
// asked and plays the player's side of the platform's screens.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "app/Harness.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/services/ServicesFixture.h"  // tests/engine/services

using namespace services_test;

namespace {

// A stand-in for the game's ad code: asks for consent and an interstitial at start, shows it on "Fire1".
class SvcPlacementProbe : public engine::Component {
public:
    // Null until the load callback hands over an ad, so onUpdate tests it before use; a load that
    // delivers no ad leaves it null.
    std::shared_ptr<svc::InterstitialAd> ad;
    // Starts two separate callback chains: consent update then form, and network initialisation
    // then ad load. Neither waits for the other, so the ad request does not depend on how the form
    // is answered.
    void onStart() override {
        auto* consent = world().service<svc::ConsentFacility>();
        // The form is asked for whether or not the update reported an error, because the error
        // argument is ignored. The lambda keeps the raw service pointer, so the service must still
        // exist when the callback runs.
        consent->update({}, [consent](const std::optional<svc::FormError>&) {
            consent->loadAndShowConsentFormIfRequired({});
        });
        auto* ads = world().service<svc::MainAdNetwork>();
        ads->initialize([this, ads](const svc::InitializationStatus&) {
            // The callback writes through this, so the component must outlive the load; in the
            // test its object stays in the world for the whole script. The AdError is dropped, and
            // a failed load shows up as a null ad.
            ads->loadInterstitialAd("probe", {}, [this](std::shared_ptr<svc::InterstitialAd> loaded, std::optional<svc::AdError>) {
                ad = std::move(loaded);
            });
        });
    }
    void onUpdate() override {
        if (ad && world().input().buttonDown("Fire1")) ad->show();
    }
};

}  // namespace

VELMORRA_REGISTER(SvcPlacementProbe) {}

namespace {

// Adds script running to ServicesTest, which supplies the world, the log and the services. Each
// test calls install() before run(), so the script meets services that are already in place.
class ServicesHarness : public ServicesTest {
protected:
    // Runs a script to its end; returns the number of failed lines and keeps what they printed.
    int run(const std::string& text) {
        std::string error;
        auto script = app::Script::parse(text, "services.vms", error);
        EXPECT_TRUE(script) << error;
        // -1 matches neither the 0 nor the 1 that the tests compare with, so a script that does
        // not parse cannot pass as a clean run or as the expected single failure.
        if (!script) return -1;
        app::Harness harness(*world, *log, std::move(*script));
        ::testing::internal::CaptureStderr();
        // The harness advances before the world steps, so the first commands see the world as the
        // test left it. No step follows the last command, which keeps the state the test then
        // inspects. The 3000-frame limit ends a script that would never finish, and has to cover
        // the 10 s that consent-answer waits for a form.
        for (int frame = 0; frame < 3000 && !harness.finished(); ++frame) {
            harness.advance();
            if (!harness.finished()) world->step(kFrame);
        }
        // Ends the capture begun above. No return may come between the two, because gtest aborts
        // when a second capture of the same stream starts.
        printed = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(harness.finished());
        return harness.failures();
    }
    // Filled by run(). A test may stream it into the assertion that calls run(), because gtest
    // evaluates the streamed message after the comparison.
    std::string printed;
};

TEST_F(ServicesHarness, AScriptFollowsAnAdAndTheConsentFormFromTheOutside) {
    options.headless = false;  // the script plays the player
    install();
    world->createObject("Probe").addComponent<SvcPlacementProbe>();
    // "interstitial" alone means the newest ad of that format, while "interstitial@probe" names
    // the unit as well. The ad still shows 3 s after the click, so a click does not close it;
    // ad-close does. The expect-event lines come after the close and look back at events already
    // raised.
    EXPECT_EQ(run("expect-consent undetermined\n"
                  "consent-answer decline\n"
                  "expect-consent obtained\n"
                  "wait 1\n"
                  "expect-request ads loadInterstitialAd probe\n"
                  "expect-ad interstitial loaded\n"
                  "expect-ad interstitial@probe loaded\n"
                  "button Fire1 down\n"
                  "wait 0.05\n"
                  "button Fire1 up\n"
                  "expect-ad interstitial showing\n"
                  "ad-click interstitial\n"
                  "wait 3\n"
                  "expect-ad interstitial showing\n"
                  "ad-close\n"
                  "wait 0.05\n"
                  "expect-ad interstitial closed\n"
                  "expect-event ads onAdClicked interstitial probe\n"
                  "expect-event ads onAdFullScreenContentClosed interstitial probe\n"
                  "app-state background\n"
                  "wait 0.05\n"
                  "expect-event device onAppStateChanged background\n"
                  "network none\n"
                  "expect-event device onReachabilityChanged none\n"),
              0)
        << printed;
    // The script found the status "obtained" although the answer was decline: the status says that
    // an answer was given, and userConsented() says which one.
    EXPECT_FALSE(services.consent->userConsented());
    EXPECT_EQ(services.device->internetReachability(), svc::NetworkReachability::NotReachable);
}

struct FailingLine {
    const char* line;
    const char* message;
    // gtest finds this by argument-dependent lookup and prints the script line as the parameter,
    // instead of the raw bytes of two pointers.
    friend void PrintTo(const FailingLine& c, std::ostream* os) { *os << c.line; }
};

class ServicesHarnessFailure : public ServicesHarness, public ::testing::WithParamInterface<FailingLine> {};

// Builds one state for all the rows: a loaded but hidden banner, one openUrl request, no
// full-screen ad and no consent form asked for. Each row then fails against that state, so a
// change here alters the "found" part of the expected messages.
TEST_P(ServicesHarnessFailure, SaysWhatWasExpectedAndWhatWasFound) {
    install();
    auto banner = services.ads->createBannerView("small", svc::AdSize::banner(), svc::AdPosition::TopRight);
    services.ads->initialize({});
    step(10);
    banner->loadAd({});
    // Hidden before the world steps again after loadAd(); the banner still ends up loaded and
    // hidden, as the "banner visible" row expects.
    banner->hide();
    services.device->openUrl("https://example.com/privacy");
    step(60);
    EXPECT_EQ(run(std::string(GetParam().line) + "\n"), 1);
    EXPECT_NE(printed.find(std::string("services.vms:1: ") + GetParam().message), std::string::npos) << printed;
}

INSTANTIATE_TEST_SUITE_P(
    Local, ServicesHarnessFailure,
    ::testing::Values(
        FailingLine{"expect-ad rewarded loaded", "expected the newest rewarded ad to be loaded, found no such ad"},
        FailingLine{"expect-ad banner visible",
                    "expected the newest banner ad to be visible, found it loaded hidden (all of them, oldest first: "
                    "small loaded hidden)"},
        FailingLine{"expect-request device openUrl https://example.com/terms",
                    "expected the device service to have been asked \"openUrl https://example.com/terms\", found only: "
                    "openUrl https://example.com/privacy"},
        FailingLine{"expect-event video onAdLoaded Interstitial_Android",
                    "expected the video service to have raised \"onAdLoaded Interstitial_Android\", found nothing"},
        FailingLine{"expect-consent obtained", "expected the consent status obtained, found undetermined"},
        FailingLine{"ad-close", "expected a full-screen ad on the screen to close, found none showing"},
        FailingLine{"ad-click interstitial", "expected a visible interstitial ad to tap, found none on the screen"},
        FailingLine{"consent-answer consent",
                    "expected a consent or privacy-options form on the screen within 10 s, found none"}),
    // Named by the line, its spaces and signs as underscores: "expect_ad_rewarded_loaded".
    [](const ::testing::TestParamInfo<FailingLine>& param) {
        // gtest accepts letters, digits and underscores in test names and needs them unique within
        // the suite. Two rows that differ only in signs would clash: "ad-close" and "ad close"
        // both give "ad_close".
        std::string name = param.param.line;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// Needs no world or harness, because these mistakes are caught by Script::parse before a command
// runs.
TEST(ServicesHarnessScript, BadLinesAreRefusedWhenTheScriptIsRead) {
    struct Case {
        const char* text;
        const char* error;
    };
    // "banner@" names a format but leaves the unit empty, and gets the usage text rather than
    // being read as a plain "banner".
    const Case cases[] = {
        {"expect-ad poster loaded\n", "usage: expect-ad FORMAT[@UNIT] STATE"},
        {"expect-ad banner@ visible\n", "usage: expect-ad FORMAT[@UNIT] STATE"},
        {"expect-ad banner shiny\n", "unknown ad state \"shiny\""},
        {"expect-request ads\n", "usage: expect-request SERVICE TEXT"},
        {"expect-consent maybe\n", "usage: expect-consent undetermined|not-required|required|obtained"},
        {"consent-answer yes\n", "usage: consent-answer consent|decline"},
        {"app-state asleep\n", "usage: app-state background|foreground"},
        {"network wifi\n", "usage: network none|carrier|local-area"},
        {"ad-close now\n", "usage: ad-close"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(app::Script::parse(c.text, "s.vms", error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << "wanted " << c.error << " got " << error;
    }
}

}  // namespace
