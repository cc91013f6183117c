// The consent facility: the update per region, the consent form and its
// outcomes, the privacy-options form, and the status kept between runs.

#include <gtest/gtest.h>

#include <fstream>

#include "ServicesFixture.h"

using namespace services_test;
using svc::ConsentStatus;
using svc::PrivacyOptionsRequirementStatus;

namespace {

// Holds what a completion callback reported: count tells whether and how often it ran, and error
// is the value from the latest run. Tests keep it behind a shared_ptr, so a completion that
// arrives after a test has given up still writes to live memory.
struct Answer {
    int count = 0;
    std::optional<svc::FormError> error;
};

// Captures the pointer by value, so the callback shares ownership of the Answer with the test. It
// counts instead of setting a flag, so a second completion would show up as count 2.
svc::FormCallback into(std::shared_ptr<Answer> out) {
    return [out](const std::optional<svc::FormError>& e) {
        ++out->count;
        out->error = e;
    };
}

class ServicesConsent : public ServicesTest {
protected:
    // Steps frames until the completion has run, so callers may read the new status straight away.
    // EXPECT is used because ASSERT cannot appear in a function that returns a value; if the wait
    // fails, the Answer comes back with count 0 and the test carries on.
    std::shared_ptr<Answer> update(svc::ConsentRequestParameters request = {}) {
        auto out = std::make_shared<Answer>();
        services.consent->update(request, into(out));
        EXPECT_TRUE(stepUntil([&] { return out->count > 0; }));
        return out;
    }
    // Relies on the form being answered without the test's help, as in the flow cases below. With
    // headless off nothing completes until answerPendingForm is called, so the window test calls
    // the service directly.
    std::shared_ptr<Answer> showConsentForm() {
        auto out = std::make_shared<Answer>();
        services.consent->loadAndShowConsentFormIfRequired(into(out));
        EXPECT_TRUE(stepUntil([&] { return out->count > 0; }));
        return out;
    }
};

// One case per region and form outcome: what the update leaves, what the form does.
struct FlowCase {
    const char* name;
    // Edits the configuration and the options before install(). The lambdas in the table leave the
    // argument they do not need unnamed.
    std::function<void(svc::ServicesConfig&, svc::LocalServicesOptions&)> shape;
    // A failed update also skips the form step, so afterForm has to repeat afterUpdate in such a
    // case.
    bool updateFails;
    ConsentStatus afterUpdate;
    PrivacyOptionsRequirementStatus privacy;
    bool formShown;   // a consent form went on the screen
    bool formFails;   // the form's completion carried an error
    ConsentStatus afterForm;
    // Read after the form step, like personalised. The two differ when the user declines.
    bool canRequestAds;
    bool personalised;
    // GoogleTest finds this friend by argument-dependent lookup and prints the case name in place
    // of the raw bytes of the struct.
    friend void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }
};

class ServicesConsentFlow : public ServicesConsent, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(ServicesConsentFlow, EndsAsTheRegionAndTheUserDecide) {
    const auto& c = GetParam();
    c.shape(*config, options);
    install();
    // The configured region has no effect on the status until an update has run, even where it is
    // Required.
    EXPECT_EQ(services.consent->consentStatus(), ConsentStatus::Undetermined);
    auto updated = update();
    EXPECT_EQ(updated->error.has_value(), c.updateFails);
    EXPECT_EQ(services.consent->consentStatus(), c.afterUpdate);
    EXPECT_EQ(services.consent->privacyOptionsRequirementStatus(), c.privacy);

    if (!c.updateFails) {
        auto form = showConsentForm();
        // The journal tells a form that was shown from a call that merely completed. With
        // NotRequired and Undetermined the completion carries no error, yet no form appears.
        const bool shown = services.context.journal->hasEvent("consent", "onFormShown consent");
        EXPECT_EQ(shown, c.formShown);
        EXPECT_EQ(form->error.has_value(), c.formFails) << (form->error ? form->error->message : "");
    }
    EXPECT_EQ(services.consent->consentStatus(), c.afterForm);
    EXPECT_EQ(services.consent->canRequestAds(), c.canRequestAds);
    EXPECT_EQ(services.consent->personalisedAdsAllowed(), c.personalised);
    EXPECT_FALSE(services.consent->pendingForm());
}

// Obtained means that the user answered, not that they agreed. For RequiredAndDeclines the status
// goes from Undetermined to Required to Obtained, ads may be requested, and personalised ads stay
// off.
INSTANTIATE_TEST_SUITE_P(
    Local, ServicesConsentFlow,
    ::testing::Values(
        FlowCase{"RequiredAndConsents", [](auto& c, auto&) { c.consent.region = svc::ConsentRegion::Required; }, false,
                 ConsentStatus::Required, PrivacyOptionsRequirementStatus::Required, true, false,
                 ConsentStatus::Obtained, true, true},
        FlowCase{"RequiredAndDeclines",
                 [](auto& c, auto&) {
                     c.consent.region = svc::ConsentRegion::Required;
                     c.consent.userConsents = false;
                 },
                 false, ConsentStatus::Required, PrivacyOptionsRequirementStatus::Required, true, false,
                 ConsentStatus::Obtained, true, false},
        FlowCase{"RequiredButTheFormFails",
                 [](auto& c, auto&) {
                     c.consent.region = svc::ConsentRegion::Required;
                     // A form that fails counts as no answer: the status stays Required and ads
                     // may not be requested.
                     c.consent.formFails = true;
                 },
                 false, ConsentStatus::Required, PrivacyOptionsRequirementStatus::Required, false, true,
                 ConsentStatus::Required, false, false},
        FlowCase{"NotRequired", [](auto& c, auto&) { c.consent.region = svc::ConsentRegion::NotRequired; }, false,
                 ConsentStatus::NotRequired, PrivacyOptionsRequirementStatus::NotRequired, false, false,
                 ConsentStatus::NotRequired, true, true},
        FlowCase{"Undetermined", [](auto& c, auto&) { c.consent.region = svc::ConsentRegion::Undetermined; }, false,
                 ConsentStatus::Undetermined, PrivacyOptionsRequirementStatus::Undetermined, false, false,
                 ConsentStatus::Undetermined, false, false},
        FlowCase{"UpdateFails", [](auto& c, auto&) { c.consent.updateFails = true; }, true,
                 ConsentStatus::Undetermined, PrivacyOptionsRequirementStatus::Undetermined, false, false,
                 ConsentStatus::Undetermined, false, false},
        FlowCase{"Offline", [](auto&, auto& o) { o.offline = true; }, true, ConsentStatus::Undetermined,
                 PrivacyOptionsRequirementStatus::Undetermined, false, false, ConsentStatus::Undetermined, false,
                 false}),
    [](const auto& p) { return std::string(p.param.name); });

// Checks the order of precedence. The debug geography beats the configured NotRequired region and
// gives Required; the under-age tag then beats that same geography and gives NotRequired.
TEST_F(ServicesConsent, TheDebugGeographyAndTheUnderAgeTagOverrideTheRegion) {
    config->consent.region = svc::ConsentRegion::NotRequired;
    install();
    // The first value is the under-age tag, the second the debug geography.
    update({false, svc::DebugGeography::ConsentRegion});
    EXPECT_EQ(services.consent->consentStatus(), ConsentStatus::Required);
    update({true, svc::DebugGeography::ConsentRegion});
    EXPECT_EQ(services.consent->consentStatus(), ConsentStatus::NotRequired) << "under age: not asked";
    // NotRequired reached through the under-age tag still denies personalised ads, unlike
    // NotRequired reached through the region, which allows them in the flow table.
    EXPECT_FALSE(services.consent->personalisedAdsAllowed());
    update({false, svc::DebugGeography::OtherRegion});
    EXPECT_EQ(services.consent->consentStatus(), ConsentStatus::NotRequired);
    EXPECT_EQ(services.context.journal->requests("consent"),
              (std::vector<std::string>{"update underAge=false geography=consent-region",
                                        "update underAge=true geography=consent-region",
                                        "update underAge=false geography=other-region"}));
}

// Follows one form through loading, showing, answering and completing. With headless off these are
// separate moments, and the test looks at the state between them.
TEST_F(ServicesConsent, TheFormWaitsForThePlayerInTheWindow) {
    options.headless = false;
    install();
    update();
    auto form = std::make_shared<Answer>();
    services.consent->loadAndShowConsentFormIfRequired(into(form));
    EXPECT_FALSE(services.consent->pendingForm()) << "the form is not on the screen while it loads";
    // There is no form to answer while it loads, so the call returns false and the early yes is
    // not kept for later.
    EXPECT_FALSE(services.consent->answerPendingForm(true));
    stepSeconds(0.25);
    ASSERT_TRUE(services.consent->pendingForm());
    EXPECT_EQ(services.consent->pendingForm()->kind, svc::PendingConsentForm::Kind::Consent);
    stepSeconds(30);
    EXPECT_EQ(form->count, 0) << "a window run never answers for the player";
    EXPECT_EQ(services.consent->consentStatus(), ConsentStatus::Required);

    // A second form while one is showing is refused; the first one stays.
    auto second = std::make_shared<Answer>();
    // The refusal reaches the second callback alone. The first form stays pending with its own
    // callback, which is why the answer below completes form and not second.
    services.consent->loadAndShowConsentFormIfRequired(into(second));
    step();
    ASSERT_TRUE(second->error);
    EXPECT_EQ(second->error->errorCode, svc::kFormErrorAlreadyShowing);
    EXPECT_TRUE(services.consent->pendingForm());

    // The argument is the player's choice, here a refusal. The stored status changes inside this
    // call, while the completion waits for the next step, so code that needs the answer must not
    // assume that its callback has run.
    EXPECT_TRUE(services.consent->answerPendingForm(false));
    EXPECT_FALSE(services.consent->pendingForm());
    EXPECT_EQ(services.consent->consentStatus(), ConsentStatus::Obtained) << "the status changes with the answer";
    EXPECT_EQ(form->count, 0) << "the completion comes in the frame loop";
    step();
    EXPECT_EQ(form->count, 1);
    EXPECT_FALSE(form->error);
    EXPECT_FALSE(services.consent->userConsented());
}

// Differs from the Undetermined region in the flow table: there an update has run and the form
// call completes without an error, here none has run and the same call fails.
TEST_F(ServicesConsent, AFormBeforeAnyUpdateIsAnError) {
    install();
    auto form = showConsentForm();
    ASSERT_TRUE(form->error);
    EXPECT_EQ(form->error->errorCode, svc::kFormErrorNotUpdated);
}

struct PrivacyCase {
    const char* name;
    svc::ConsentRegion region;
    bool fails;
    // Empty when the form is expected to show and complete normally; otherwise the code its
    // completion must carry.
    std::optional<int> errorCode;
    friend void PrintTo(const PrivacyCase& c, std::ostream* os) { *os << c.name; }
};

class ServicesPrivacyOptions : public ServicesConsent, public ::testing::WithParamInterface<PrivacyCase> {};

TEST_P(ServicesPrivacyOptions, TheFormShowsOnlyWhenRequired) {
    const auto& c = GetParam();
    config->consent.region = c.region;
    config->consent.privacyFormFails = c.fails;
    // The player's answer is set to no, so that the test can tell a recorded refusal from a plain
    // success.
    config->consent.userConsents = false;
    install();
    update();
    auto out = std::make_shared<Answer>();
    // The consent form is not requested in this test, so a status of Obtained can come only from
    // the privacy-options form.
    services.consent->showPrivacyOptionsForm(into(out));
    ASSERT_TRUE(stepUntil([&] { return out->count > 0; }));
    // ASSERT stops the test on a mismatch, which keeps the error from being dereferenced below
    // when there is none.
    ASSERT_EQ(out->error.has_value(), c.errorCode.has_value()) << (out->error ? out->error->message : "");
    if (c.errorCode) {
        EXPECT_EQ(out->error->errorCode, *c.errorCode);
        EXPECT_FALSE(services.context.journal->hasEvent("consent", "onFormShown privacy-options"));
    } else {
        EXPECT_TRUE(services.context.journal->hasEvent("consent", "onFormShown privacy-options"));
        EXPECT_EQ(services.consent->consentStatus(), ConsentStatus::Obtained);
        EXPECT_FALSE(services.consent->userConsented()) << "the player changed their mind to no";
    }
}

INSTANTIATE_TEST_SUITE_P(Local, ServicesPrivacyOptions,
                         ::testing::Values(PrivacyCase{"Required", svc::ConsentRegion::Required, false, std::nullopt},
                                           PrivacyCase{"RequiredButFails", svc::ConsentRegion::Required, true,
                                                       svc::kFormErrorInternal},
                                           PrivacyCase{"NotRequired", svc::ConsentRegion::NotRequired, false,
                                                       svc::kFormErrorNotRequired}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ServicesConsent, TheStatusIsKeptBetweenRuns) {
    install();
    update();
    showConsentForm();
    ASSERT_EQ(services.consent->consentStatus(), ConsentStatus::Obtained);
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "consent.json"));

    // The next run, same data directory.
    services = {};
    // The fixture's configuration and directory are unchanged, so consent.json is what carries the
    // answer over into this second set of services.
    install();
    EXPECT_EQ(services.consent->consentStatus(), ConsentStatus::Obtained) << "known before any update";
    EXPECT_TRUE(services.consent->canRequestAds());
    EXPECT_TRUE(services.consent->userConsented());
    update();
    EXPECT_EQ(services.consent->consentStatus(), ConsentStatus::Obtained) << "an update does not ask again";
    auto form = showConsentForm();
    EXPECT_FALSE(form->error);
    // The first run did show a form. The check holds because the journal belongs to the services
    // and was replaced along with them.
    EXPECT_FALSE(services.context.journal->hasEvent("consent", "onFormShown consent"));

    // Resetting clears both copies of the answer, the status in memory and the file, so a later
    // run would not bring it back.
    services.consent->reset();
    EXPECT_EQ(services.consent->consentStatus(), ConsentStatus::Undetermined);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "consent.json"));
}

TEST_F(ServicesConsent, AnUnreadableStoredStatusIsWarnedAboutAndAskedAgain) {
    // The temporary stream closes at the end of this statement, so the broken text is on disk
    // before install() reads it.
    std::ofstream(dir.path() / "consent.json") << "{ not json";
    install();
    EXPECT_EQ(services.consent->consentStatus(), ConsentStatus::Undetermined);
    EXPECT_TRUE(log->containsText("cannot be read"));
    update();
    // The unreadable file does not block later work: an update still sets the status from the
    // region.
    EXPECT_EQ(services.consent->consentStatus(), ConsentStatus::Required);
}

}  // namespace
