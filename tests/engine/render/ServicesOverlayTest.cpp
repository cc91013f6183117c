// The window's drawing of the local ad networks' creatives and the consent
// dialog: where the close button, the creative and the dialog's buttons are,
// and what a press on them does.

#include <gtest/gtest.h>

#include "../services/ServicesFixture.h"
#include "engine/core/World.h"
#include "engine/render/ServicesOverlay.h"
#include "engine/services/AdScreen.h"

using engine::render::OverlayElement;
using engine::services::AdFormat;
using engine::services::AdRecord;
using engine::services::AdScreen;
using engine::services::AdState;

namespace {

// Builds a world with an ad screen registered as its service and an overlay over that world, then
// counts the closes and clicks that presses lead to. The overlay is given only the world, so the
// ads reach it through the service set in the constructor. The ad callbacks hold `this`, so a Rig
// must stay where it was built.
struct Rig {
    engine::World world;
    std::shared_ptr<AdScreen> ads = std::make_shared<AdScreen>(1280, 720);
    engine::render::ServicesOverlay overlay{world};
    int closes = 0, clicks = 0;
    Rig() { world.setService<AdScreen>(ads); }
    int add(AdFormat format, AdState state) {
        AdRecord r;
        r.format = format;
        r.state = state;
        r.unit = "unit";
        r.label = "Test ad";
        // The first callback is the close and the second the click; swapping them would swap the
        // two counts in every test here.
        const int id = ads->add(r, {[this] { ++closes; }, [this] { ++clicks; }});
        ads->refresh(id);
        return id;
    }
};

TEST(ServicesOverlay, AFullScreenAdHasACloseButtonAndTheRestOfItIsTheCreative) {
    Rig r;
    r.add(AdFormat::Interstitial, AdState::Showing);
    const glm::vec2 screen(1280, 720);
    const auto elements = r.overlay.layout(screen);
    // Points into `elements`, so that list has to outlive every use of the pointer.
    const OverlayElement* close = nullptr;
    for (const auto& e : elements)
        if (e.kind == OverlayElement::Kind::CloseButton) close = &e;
    ASSERT_NE(close, nullptr);
    // With y growing upwards, top right means x beyond 1024 and y beyond 576 on this 1280 by 720
    // screen.
    EXPECT_GT(close->rect.min.x, 1280 * 0.8f) << "top right";
    EXPECT_GT(close->rect.min.y, 720 * 0.8f);
    // The middle of the screen lies well away from the close button, so this press counts as a
    // click and leaves the ad open for the next one.
    EXPECT_TRUE(r.overlay.press({640, 360}, screen));
    EXPECT_EQ(r.clicks, 1);
    EXPECT_EQ(r.closes, 0);
    EXPECT_TRUE(r.overlay.press(close->rect.centre(), screen));
    EXPECT_EQ(r.closes, 1);
}

TEST(ServicesOverlay, ABannerTakesOnlyPressesOnItself) {
    Rig r;
    // A banner is laid out once Loaded, while an interstitial in the same state is not.
    r.add(AdFormat::Banner, AdState::Loaded);
    const glm::vec2 screen(1280, 720);
    const auto elements = r.overlay.layout(screen);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_NEAR(elements[0].rect.size().x, 320, 1);
    EXPECT_NEAR(elements[0].rect.size().y, 50, 1);
    EXPECT_TRUE(r.overlay.press(elements[0].rect.centre(), screen));
    EXPECT_EQ(r.clicks, 1);
    EXPECT_FALSE(r.overlay.press({10, 10}, screen)) << "the game gets presses away from the banner";
}

TEST(ServicesOverlay, NothingOnTheScreenTakesNothing) {
    Rig r;
    r.add(AdFormat::Interstitial, AdState::Loaded);  // loaded, not shown
    EXPECT_FALSE(r.overlay.active({1280, 720}));
    EXPECT_FALSE(r.overlay.press({640, 360}, {1280, 720}));
    // Both counts only ever go up, so a sum of zero means neither callback ran.
    EXPECT_EQ(r.clicks + r.closes, 0);
}

// The consent form of a window run, answered by a press on one of the dialog's two buttons.
class OverlayConsent : public services_test::ServicesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OverlayConsent, TheDialogsButtonsAreThePlayersAnswer) {
    const bool consents = GetParam();
    // Set before install(), which brings up the services with these options.
    options.headless = false;
    install();
    int updated = 0, answered = 0;
    services.consent->update({}, [&](const auto&) { ++updated; });
    ASSERT_TRUE(stepUntil([&] { return updated > 0; }));
    services.consent->loadAndShowConsentFormIfRequired([&](const auto& error) {
        EXPECT_FALSE(error);
        ++answered;
    });
    // The form comes up over later steps, so the layout is taken only once it is pending.
    ASSERT_TRUE(stepUntil([&] { return services.consent->pendingForm().has_value(); }));

    engine::render::ServicesOverlay overlay(*world);
    const glm::vec2 screen(1280, 720);
    const OverlayElement* button = nullptr;
    const OverlayElement* dialog = nullptr;
    const auto elements = overlay.layout(screen);
    for (const auto& e : elements) {
        if (e.kind == OverlayElement::Kind::DialogButton && e.title == (consents ? "Consent" : "Decline")) button = &e;
        if (e.kind == OverlayElement::Kind::Dialog) dialog = &e;
    }
    ASSERT_NE(button, nullptr);
    ASSERT_NE(dialog, nullptr);
    // The dialog's text and the shade around it take presses without answering.
    EXPECT_TRUE(overlay.press({dialog->rect.centre().x, dialog->rect.max.y - 20}, screen));
    // A point in the corner, outside the dialog: the press is taken, so it does not fall through
    // to the game, yet the form stays pending.
    EXPECT_TRUE(overlay.press({5, 5}, screen));
    EXPECT_TRUE(services.consent->pendingForm());

    EXPECT_TRUE(overlay.press(button->rect.centre(), screen));
    // The form goes within the press itself, while the callback is waited for over further steps
    // below.
    EXPECT_FALSE(services.consent->pendingForm());
    EXPECT_FALSE(overlay.active(screen)) << "the dialog is gone with the answer";
    ASSERT_TRUE(stepUntil([&] { return answered > 0; }));
    // The wait ends at the first answer, so this catches a callback that ran twice by then.
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(services.consent->userConsented(), consents);
    EXPECT_EQ(services.consent->personalisedAdsAllowed(), consents);
    // Declining is an answer too: the status is Obtained for both parameters, and only the two
    // flags above differ.
    EXPECT_EQ(services.consent->consentStatus(), engine::services::ConsentStatus::Obtained);
}

INSTANTIATE_TEST_SUITE_P(Render, OverlayConsent, ::testing::Values(true, false),
                         [](const auto& c) { return std::string(c.param ? "Consent" : "Decline"); });

}  // namespace
