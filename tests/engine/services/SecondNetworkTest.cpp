// The second ad network: its listener calls, in order, for initialisation,
// load and show, and each of its failures.

#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"

using namespace services_test;
using svc::AdState;

namespace {

// The game's ad manager is a component that is all three listeners; so is this one.
class SvcVideoListener : public engine::Component,
                         public svc::SecondNetworkInitializationListener,
                         public svc::SecondNetworkLoadListener,
                         public svc::SecondNetworkShowListener {
public:
    // One entry per callback, in arrival order. Each failure override drops the free-text message
    // and keeps the enum's name, so the expected strings don't depend on the network's wording.
    std::vector<std::string> calls;
    void onInitializationComplete() override { calls.push_back("init-complete"); }
    void onInitializationFailed(svc::SecondNetworkInitError e, const std::string&) override {
        calls.push_back(std::string("init-failed ") + svc::secondNetworkInitErrorName(e));
    }
    void onAdLoaded(const std::string& p) override { calls.push_back("loaded " + p); }
    void onAdFailedToLoad(const std::string& p, svc::SecondNetworkLoadError e, const std::string&) override {
        calls.push_back("load-failed " + p + " " + svc::secondNetworkLoadErrorName(e));
    }
    void onShowFailure(const std::string& p, svc::SecondNetworkShowError e, const std::string&) override {
        calls.push_back("show-failed " + p + " " + svc::secondNetworkShowErrorName(e));
    }
    void onShowStart(const std::string& p) override { calls.push_back("start " + p); }
    void onShowClick(const std::string& p) override { calls.push_back("click " + p); }
    void onShowComplete(const std::string& p, svc::ShowCompletionState s) override {
        calls.push_back("complete " + p + " " + svc::showCompletionStateName(s));
    }
};

}  // namespace

VELMORRA_REGISTER(SvcVideoListener) {}

namespace {

// The public init() and loaded() only forward to the protected helpers. The lambdas in the failure
// table are not members of the fixture, so they can't call the protected ones.
class ServicesSecondNetwork : public ServicesTest {
public:
    void init() { initialize(); }
    void loaded(const std::string& p) { loadAndWait(p); }

protected:
    // Created on first use, so install() must already have made the world. The world owns the
    // component and the cached pointer is never reset: once its object is destroyed, a test must
    // not call this again.
    SvcVideoListener& listener() {
        if (!m_listener) m_listener = &world->createObject("AdManager").addComponent<SvcVideoListener>();
        return *m_listener;
    }
    // An ASSERT in a helper returns from the helper alone, so a test carries on after a failed
    // wait here.
    void initialize() {
        services.video->initialize(config->secondNetwork.gameId, true, &listener());
        ASSERT_TRUE(stepUntil([&] { return services.video->isInitialized(); }));
    }
    // Takes the count before the request and waits for it to grow, for example from 1 after
    // initialisation to 2. Any callback ends the wait, a failed load included, so the caller
    // checks which one came.
    void loadAndWait(const std::string& placement) {
        const auto before = listener().calls.size();
        services.video->load(placement, &listener());
        ASSERT_TRUE(stepUntil([&] { return listener().calls.size() > before; }));
    }
    // Needs a placement video on the screen's record, because the pointer from latest() is
    // dereferenced directly.
    const svc::AdRecord& video() const { return *services.context.screen->latest(svc::AdFormat::PlacementVideo); }

private:
    SvcVideoListener* m_listener = nullptr;
};

TEST_F(ServicesSecondNetwork, ListenersAreCalledInTheNetworksOrder) {
    install();
    EXPECT_TRUE(services.video->isSupported());
    EXPECT_FALSE(services.video->isInitialized());
    initialize();
    loadAndWait("Interstitial_Android");
    EXPECT_EQ(video().state, AdState::Loaded);
    services.video->show("Interstitial_Android", &listener());
    // The state changes inside show() itself, with no frame stepped in between.
    EXPECT_EQ(video().state, AdState::Showing);
    step();
    EXPECT_TRUE(services.context.screen->click(video().id));
    // Clicks are not merged: two clicks give two entries in the list below.
    EXPECT_TRUE(services.context.screen->click(video().id));
    // No line here closes the ad; the headless run does. The fixture's video lasts 1.5 seconds and
    // the automatic close is set to 2, so the showing ends as completed and not skipped.
    ASSERT_TRUE(stepUntil([&] { return video().state == AdState::Closed; }));
    step();
    EXPECT_EQ(listener().calls,
              (std::vector<std::string>{"init-complete", "loaded Interstitial_Android", "start Interstitial_Android",
                                        "click Interstitial_Android", "click Interstitial_Android",
                                        "complete Interstitial_Android completed"}));
    EXPECT_TRUE(services.video->testMode());
    EXPECT_EQ(services.video->gameId(), "1234567");
    // The journal's requests hold what the game asked for, not the callbacks or clicks. The word
    // test comes from the true passed to initialize().
    EXPECT_EQ(services.context.journal->requests("video"),
              (std::vector<std::string>{"initialize 1234567 test", "load Interstitial_Android",
                                        "show Interstitial_Android"}));

    // A placement shows once per load.
    services.video->show("Interstitial_Android", &listener());
    step();
    EXPECT_EQ(listener().calls.back(), "show-failed Interstitial_Android not-ready");
}

TEST_F(ServicesSecondNetwork, ClosedBeforeTheEndTheShowingIsSkipped) {
    // Must be set before install(), which hands the options to the services.
    options.headless = false;
    install();
    initialize();
    loadAndWait("P");
    services.video->show("P", &listener());
    // Half a second is short of the 1.5-second video, so the close below comes before the end and
    // is reported as skipped.
    stepSeconds(0.5);
    EXPECT_EQ(video().state, AdState::Showing) << "a window run waits for the player to close it";
    EXPECT_TRUE(services.context.screen->close(video().id));
    step();
    EXPECT_EQ(listener().calls.back(), "complete P skipped");
}

TEST_F(ServicesSecondNetwork, AListenerDestroyedBeforeTheAnswerIsNotCalled) {
    install();
    // Calls the network directly, because the initialize() helper would wait for the answer and
    // the listener has to go while it is still pending.
    services.video->initialize("1234567", true, &listener());
    world->destroy(listener().object());
    step();  // the object goes at the end of the frame
    ASSERT_TRUE(stepUntil([&] { return services.video->isInitialized(); }));
    step();
    // The journal still has the event, which proves that the answer did arrive and that just the
    // call to the destroyed listener was left out.
    EXPECT_TRUE(services.context.journal->hasEvent("video", "onInitializationComplete"));
    EXPECT_FALSE(log->containsText("error"));
}

// One row of the failure table: shape edits the configuration before install(), act makes the
// calls that should fail, and lastCall is the entry the listener must end with.
struct FailureCase {
    const char* name;
    std::function<void(svc::ServicesConfig&)> shape;
    std::function<void(ServicesSecondNetwork&, svc::SecondAdNetwork&, SvcVideoListener&)> act;
    std::string lastCall;
    // Lets the test library print the case's name where it would otherwise dump the bytes of the
    // struct.
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class ServicesSecondNetworkFailure : public ServicesSecondNetwork, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ServicesSecondNetworkFailure, ReportsThroughTheListener) {
    const auto& c = GetParam();
    // Has to come before install(), where the configuration is passed on.
    c.shape(*config);
    install();
    c.act(*this, *services.video, listener());
    step(2);
    // Successes on the way don't end the wait. ConfiguredShowFailure, for instance, passes through
    // init-complete and loaded P before show-failed P. The rfind at position 0 is a starts-with
    // test, and load-failed does not start with loaded, so a failed load does end it.
    ASSERT_TRUE(stepUntil([&] { return !listener().calls.empty() && listener().calls.back() != "init-complete" &&
                                       listener().calls.back().rfind("loaded", 0) != 0; }));
    EXPECT_EQ(listener().calls.back(), c.lastCall);
    // Whatever failed, no ad may be left covering the screen.
    EXPECT_FALSE(services.context.screen->showingFullScreen());
}

// The first two rows differ by initialisation alone: without it, show() answers not-initialized,
// and with it but no load, not-ready. An unsupported network and a configured initialisation
// failure both give internal, so a listener can't tell them apart.
INSTANTIATE_TEST_SUITE_P(
    Local, ServicesSecondNetworkFailure,
    ::testing::Values(
        FailureCase{"ShowBeforeInitialise", [](auto&) {},
                    [](auto&, auto& n, auto& l) { n.show("P", &l); }, "show-failed P not-initialized"},
        FailureCase{"ShowUnloaded", [](auto&) {},
                    [](auto& fx, auto& n, auto& l) {
                        fx.init();
                        n.show("P", &l);
                    },
                    "show-failed P not-ready"},
        FailureCase{"ConfiguredShowFailure", [](auto& c) { c.secondNetwork.video.failShow = true; },
                    [](auto& fx, auto& n, auto& l) {
                        fx.init();
                        // The failShow setting leaves loading alone, so the placement loads
                        // normally and the failure appears at show().
                        fx.loaded("P");
                        n.show("P", &l);
                    },
                    "show-failed P video-player-error"},
        FailureCase{"LoadBeforeInitialise", [](auto&) {}, [](auto&, auto& n, auto& l) { n.load("P", &l); },
                    "load-failed P initialize-failed"},
        FailureCase{"NoFill", [](auto& c) { c.secondNetwork.video.fill.kind = svc::FillPolicy::Kind::Never; },
                    [](auto& fx, auto& n, auto& l) {
                        fx.init();
                        n.load("P", &l);
                    },
                    "load-failed P no-fill"},
        FailureCase{"EmptyGameId", [](auto&) {}, [](auto&, auto& n, auto& l) { n.initialize("", true, &l); },
                    "init-failed invalid-argument"},
        FailureCase{"Unsupported", [](auto& c) { c.secondNetwork.supported = false; },
                    [](auto&, auto& n, auto& l) { n.initialize("1", true, &l); }, "init-failed internal"},
        FailureCase{"ConfiguredInitFailure", [](auto& c) { c.secondNetwork.initFails = true; },
                    [](auto&, auto& n, auto& l) { n.initialize("1", true, &l); }, "init-failed internal"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
