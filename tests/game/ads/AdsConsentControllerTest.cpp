// The boot scene's consent step against the local consent facility, one
// configuration per outcome: which screens show, whether the ad networks are
// initialised, and the debug lines the step writes.

#include "AdsTestWorld.h"

#include "engine/ui/Canvas.h"
#include "game/ads/GameLoad.h"

using namespace adstest;
using game::AdManagement;
using game::AdsConsentController;
using game::GameLoad;

namespace {

// The defaults describe an online boot where consent is required, the update and the form work,
// the user agrees and nothing is stored, with all expected results false. A row therefore names
// only what differs. Designated initialisers must follow the declaration order, so moving a field
// here can break the rows below.
struct ConsentRow {
    const char* name;
    bool offline = false;
    svc::ConsentRegion region = svc::ConsentRegion::Required;
    bool updateFails = false;
    bool formFails = false;
    bool userConsents = true;
    const char* stored = nullptr;  // a status kept from an earlier run: "obtained" or "not-required"
    // What the boot must end with.
    bool consentScreenShown = false;  // at some point
    bool initialised = false;
    bool consentDoneLogged = false;
};
void PrintTo(const ConsentRow& c, std::ostream* os) { *os << c.name; }

class ConsentOutcome : public AdsTest, public ::testing::WithParamInterface<ConsentRow> {};

// The row is written into the configuration, the options and the stored status before install, so
// that the world starts with them. The scene then runs untouched for a fixed number of frames
// before the results are compared.
TEST_P(ConsentOutcome, EndsWithTheScreensAndAdsOfItsRow) {
    const ConsentRow& row = GetParam();
    config->consent.region = row.region;
    config->consent.updateFails = row.updateFails;
    config->consent.formFails = row.formFails;
    config->consent.userConsents = row.userConsents;
    options.offline = row.offline;
    if (row.stored)
        storeConsent(row.stored, std::string(row.stored) == "obtained" ? "required" : "not-required");
    install();
    ASSERT_TRUE(world->loadSceneNow("AdsBootFixture"));
    engine::Object* consentScreen = world->findByPath("Screens/ConsentLoading");
    engine::Object* splash = world->findByPath("Screens/SplashLoading");
    ASSERT_TRUE(consentScreen && splash);

    bool consentSeen = false, consentSeenBeforeSplash = false;
    // The screens are looked at in each frame, because the consent screen is down again by the end
    // and a single look then would miss it. The second flag needs a frame with the consent screen
    // up and the splash still down, which proves their order.
    for (int frame = 0; frame < 180; ++frame) {
        step();
        if (consentScreen->activeSelf()) {
            consentSeen = true;
            if (!splash->activeSelf()) consentSeenBeforeSplash = true;
        }
    }
    EXPECT_TRUE(splash->activeSelf()) << "every outcome ends on the splash screen";
    EXPECT_FALSE(consentScreen->activeSelf()) << "and no outcome leaves the consent screen up";
    EXPECT_EQ(consentSeen, row.consentScreenShown);
    if (row.consentScreenShown) {
        EXPECT_TRUE(consentSeenBeforeSplash) << "the consent screen comes first";
    }

    AdManagement* ads = AdManagement::instance.get();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->isAdInitialized, row.initialised);
    EXPECT_EQ(countRequests("ads", "initialize"), row.initialised ? 1u : 0u);
    // Offline the step must not even ask for an update, so the expected count is 0 there.
    EXPECT_EQ(countRequests("consent", "update underAge=false geography=disabled"), row.offline ? 0u : 1u)
        << "one consent update per boot when the network is there, for users not tagged under age";
    EXPECT_EQ(log->count("Consent Done"), row.consentDoneLogged ? 1u : 0u);
    if (!row.offline) {
        // The expected line follows from what the consent service reports at the end, not from the
        // row. The log and the controller's flag must both agree with it.
        const bool privacyRequired = services.consent->privacyOptionsRequirementStatus() ==
                                     svc::PrivacyOptionsRequirementStatus::Required;
        EXPECT_TRUE(log->contains(privacyRequired ? "UserConsent_CompleteTrue" : "UserConsent_CompleteFalse"));
        EXPECT_EQ(ads->getComponent<AdsConsentController>()->UserConsent_Complete, privacyRequired);
    }
}

// Initialised and "Consent Done" are separate results. The two not-required rows start the ads
// without the line, and the offline row with stored consent writes the line without starting them.
// Declining ends like agreeing, because what counts is that the form was answered. A failed form
// shows the consent screen but starts no ads.
std::vector<ConsentRow> consentRows() {
    using R = svc::ConsentRegion;
    std::vector<ConsentRow> rows;
    auto add = [&](ConsentRow r) { rows.push_back(r); };
    add({.name = "NoNetwork", .offline = true});
    add({.name = "NoNetworkButObtainedEarlier", .offline = true, .stored = "obtained", .consentDoneLogged = true});
    add({.name = "UpdateFails", .updateFails = true});
    add({.name = "UpdateFailsButObtainedEarlier", .updateFails = true, .stored = "obtained", .initialised = true,
         .consentDoneLogged = true});
    add({.name = "UpdateFailsButNotRequiredEarlier", .updateFails = true, .stored = "not-required",
         .initialised = true});
    add({.name = "NotRequired", .region = R::NotRequired, .initialised = true});
    add({.name = "ObtainedEarlier", .stored = "obtained", .initialised = true, .consentDoneLogged = true});
    add({.name = "UndeterminedAfterTheUpdate", .region = R::Undetermined});
    add({.name = "FormRequiredAndConsented", .consentScreenShown = true, .initialised = true,
         .consentDoneLogged = true});
    add({.name = "FormRequiredAndDeclined", .userConsents = false, .consentScreenShown = true, .initialised = true,
         .consentDoneLogged = true});
    add({.name = "FormFails", .formFails = true, .consentScreenShown = true});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Table, ConsentOutcome, ::testing::ValuesIn(consentRows()),
                         [](const auto& p) { return std::string(p.param.name); });

// The form is held open to separate the moment of the answer from the rest of the boot. Before it
// the consent screen is up and the splash is not; one step after it both have changed and the ads
// are starting.
TEST_F(AdsTest, AnsweredConsentReachesTheSplashAndTheAdsWithinOneFrameExactlyOnce) {
    config->consent.region = svc::ConsentRegion::Required;
    options.headless = false;  // the test answers the form
    install();
    ASSERT_TRUE(world->loadSceneNow("AdsBootFixture"));
    ASSERT_TRUE(stepUntil([&] { return services.consent->pendingForm().has_value(); }));
    engine::Object* splash = world->findByPath("Screens/SplashLoading");
    EXPECT_FALSE(splash->activeSelf());
    EXPECT_TRUE(world->findByPath("Screens/ConsentLoading")->activeSelf());

    ASSERT_TRUE(services.consent->answerPendingForm(true));
    step();
    EXPECT_TRUE(splash->activeSelf());
    EXPECT_FALSE(world->findByPath("Screens/ConsentLoading")->activeSelf());
    EXPECT_EQ(countRequests("ads", "initialize"), 1u);
    EXPECT_EQ(log->count("Consent Done"), 1u);
    // The extra two seconds would expose a second initialisation or log line coming from a later
    // frame, for instance if the step kept reacting to the settled consent.
    stepSeconds(2.0);
    EXPECT_EQ(countRequests("ads", "initialize"), 1u);
    EXPECT_EQ(log->count("Consent Done"), 1u);
    EXPECT_TRUE(AdManagement::instance->getComponent<AdsConsentController>()->Check);
}

// requiredAfter is the value of the controller's flag once the form has answered. It follows the
// region and not the form's success: the row whose form fails to load still expects true.
struct PrivacyRow {
    const char* name;
    svc::ConsentRegion region;
    bool formFails;
    std::string errorLine;  // empty: the form answers without an error
    bool requiredAfter;
};
void PrintTo(const PrivacyRow& c, std::ostream* os) { *os << c.name; }

class PrivacyOptions : public AdsTest, public ::testing::WithParamInterface<PrivacyRow> {};

TEST_P(PrivacyOptions, TheFormsAnswerRefreshesThePrivacyButton) {
    const PrivacyRow& row = GetParam();
    config->consent.region = row.region;
    config->consent.privacyFormFails = row.formFails;
    install();
    AdManagement& ads = makeManager();
    step();
    ads.CheckGameStatus();
    stepSeconds(2.0);  // consent settled (a required form is answered headless)
    // The boot has refreshed the button already, so the test compares with this starting count.
    // Both lines are added up because a refresh writes one or the other, depending on the status.
    const std::size_t refreshes = log->count("UserConsent_CompleteTrue") + log->count("UserConsent_CompleteFalse");

    auto& consent = *ads.getComponent<AdsConsentController>();
    consent.OpenPrivacyOptions();
    // This is checked before a frame is stepped, so the line must be written by the call itself
    // and not by the form's later answer.
    EXPECT_TRUE(log->contains("Showing privacy options form."));
    stepSeconds(2.0);
    if (row.errorLine.empty()) {
        EXPECT_FALSE(log->containsText("Error: "));
        EXPECT_TRUE(services.context.journal->hasRequest("consent", "answerForm privacy-options consent"));
    } else {
        EXPECT_TRUE(log->contains(row.errorLine)) << "expected " << row.errorLine;
    }
    EXPECT_EQ(log->count("UserConsent_CompleteTrue") + log->count("UserConsent_CompleteFalse"), refreshes + 1)
        << "the privacy button is refreshed once the form answers, error or not";
    EXPECT_EQ(consent.UserConsent_Complete, row.requiredAfter);
}

const std::vector<PrivacyRow>& privacyRows() {
    static const std::vector<PrivacyRow> rows = {
        {"Answered", svc::ConsentRegion::Required, false, "", true},
        {"FailsToLoad", svc::ConsentRegion::Required, true,
         "Error: The privacy options form failed to load (configured failure).", true},
        {"NotRequiredForThisUser", svc::ConsentRegion::NotRequired, false,
         "Error: The privacy options form is not required for this user.", false},
    };
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Forms, PrivacyOptions, ::testing::ValuesIn(privacyRows()),
                         [](const auto& p) { return std::string(p.param.name); });

// An offline boot must not leave the ads off for the whole run. Consent stored earlier is enough,
// so the first placement called with the network back starts the initialisation without the boot
// scene being loaded again.
TEST_F(AdsTest, BootOfflineThenAPlacementWithTheNetworkStartsTheAds) {
    // Consent obtained in an earlier run; the boot has no network.
    storeConsent("obtained", "required");
    options.offline = true;
    install();
    ASSERT_TRUE(world->loadSceneNow("AdsBootFixture"));
    stepSeconds(1.0);
    AdManagement& ads = *AdManagement::instance;
    EXPECT_FALSE(ads.isAdInitialized);
    // The network comes back; the main menu's settings open.
    services.device->setReachability(svc::NetworkReachability::ReachableViaLocalAreaNetwork);
    ads.ShowSettingBanner();
    EXPECT_TRUE(ads.isAdInitialized);
    step();
    EXPECT_FALSE(bannerVisible(kLarge)) << "the call that starts the initialisation shows nothing";
    ASSERT_TRUE(stepUntil([&] { return allLoaded(ads); }));
    // The earlier call was not queued: it started the initialisation and was then dropped. The
    // banner appears only because the placement is called again after the loads have finished.
    ads.ShowSettingBanner();
    step();
    EXPECT_TRUE(bannerVisible(kLarge));
}

}  // namespace
