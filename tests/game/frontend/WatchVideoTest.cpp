// The rewarded offer's reward step on a small fixture built in code: each
// switch alone and together, the popups it opens and closes, the screen
// behind it, and the "no video" state.

#include <gtest/gtest.h>

#include <string>

#include "FrontServicesWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/WatchVideo.h"

namespace {

// Every test starts with the offer popup open, the other three images hidden and all the offer's
// references wired. The fixture turns on none of the reward switches, so a test sets the ones it
// needs, or clears references, before calling the offer.
class RewardStep : public fronttest::FrontServices {
protected:
    void SetUp() override {
        install();
        engine::Object& canvas = world->createObject("Screen");
        canvas.addComponent<engine::Canvas>();
        // The offer is handed only the Canvas; the tests read this group on the same object to
        // tell whether the screen takes taps.
        group = &canvas.addComponent<engine::CanvasGroup>();
        auto popup = [&](const std::string& name, bool active) -> engine::Image* {
            engine::Object& o = world->createObject(name, &canvas);
            o.setActive(active);
            o.addComponent<engine::RectTransform>();
            return &o.addComponent<engine::Image>();
        };
        offerPopup = popup("Offer", true);
        watched = popup("Watched", false);
        noVideo = popup("NoVideo", false);
        backdrop = popup("Backdrop", false);
        engine::Object& label = world->createObject("Coins", &canvas);
        label.addComponent<engine::RectTransform>();
        coins = &label.addComponent<engine::Text>();
        // The component sits outside the canvas, so hiding a popup cannot deactivate it.
        engine::Object& o = world->createObject("Offer component");
        offer = &o.addComponent<game::WatchVideo>();
        offer->CoinsText = coins;
        offer->NotAvailPopup = noVideo;
        offer->WatchVideoPopup = offerPopup;
        offer->VideoWatchedPopup = watched;
        offer->BgroundImage = backdrop;
        offer->MainCanvas = canvas.getComponent<engine::Canvas>();
        // The frame runs only after the references are set, so nothing the component does in it
        // finds them empty.
        step();
    }
    bool on(engine::Image* image) { return image->object().activeSelf(); }

    engine::CanvasGroup* group = nullptr;
    engine::Image* offerPopup = nullptr;
    engine::Image* watched = nullptr;
    engine::Image* noVideo = nullptr;
    engine::Image* backdrop = nullptr;
    engine::Text* coins = nullptr;
    game::WatchVideo* offer = nullptr;
};

// The reward adds to the stored total instead of replacing it: 250 becomes 1250, and a second call
// with no reset between pays again, giving 2250.
TEST_F(RewardStep, ACoinRewardAddsExactlyOneThousandPerReward) {
    offer->updatecoins = true;
    store().setInt("TotalMoney", 250);
    offer->ifvideowatched();
    EXPECT_EQ(store().getInt("TotalMoney"), 1250);
    EXPECT_EQ(coins->text(), "1250");
    offer->ifvideowatched();
    EXPECT_EQ(store().getInt("TotalMoney"), 2250);
}

// Opening the confirmation blocks the screen and closing the offer popup frees it, so the order of
// the two decides the final state.
TEST_F(RewardStep, WithBothPopupsTheConfirmationStaysAndTheScreenTakesTapsAgain) {
    offer->ifvideowatched();
    EXPECT_TRUE(on(watched));
    EXPECT_FALSE(on(offerPopup));
    EXPECT_TRUE(group->Interactable) << "the offer popup's closing runs after the confirmation's opening";
}

TEST_F(RewardStep, OnlyAConfirmationLeavesTheScreenWaitingForItsButton) {
    // With no offer popup to close, nothing gives the taps back until OffTarget does.
    offer->WatchVideoPopup = nullptr;
    offer->ifvideowatched();
    EXPECT_TRUE(on(watched));
    EXPECT_FALSE(group->Interactable);
    offer->OffTarget(watched->object().ref());
    EXPECT_FALSE(on(watched));
    EXPECT_TRUE(group->Interactable);
}

TEST_F(RewardStep, SwitchesWithoutTheirScreenAreWarnedAboutAndTheCoinsStillCome) {
    offer->updatecoins = true;
    offer->skiplevelSelection = true;  // no level list here
    offer->skipMainScene = true;       // no level being played
    // This switch has no message checked below; the coin total and the zero error count cover it.
    offer->DoubleScore = true;         // no success prompt
    offer->ifvideowatched();
    EXPECT_EQ(store().getInt("TotalMoney"), 1000);
    EXPECT_TRUE(loggedContaining("no level list to skip a level in"));
    EXPECT_TRUE(loggedContaining("no level being played to skip"));
    EXPECT_EQ(errors(), 0);
}

TEST_F(RewardStep, WithNoVideoLoadedThePopupShowsAtOnceAndNothingIsPaid) {
    // Coins are switched on so that the zero total below proves nothing was paid. No frame is
    // stepped either, so the popup has to open within the call itself.
    offer->updatecoins = true;
    offer->watchvideo();
    EXPECT_TRUE(on(noVideo));
    EXPECT_TRUE(on(backdrop));
    EXPECT_FALSE(on(offerPopup));
    EXPECT_FALSE(group->Interactable);
    EXPECT_EQ(store().getInt("TotalMoney"), 0);
    // Only the popup is passed, yet the backdrop must go with it.
    offer->OffTarget(noVideo->object().ref());
    EXPECT_FALSE(on(noVideo));
    EXPECT_FALSE(on(backdrop));
    EXPECT_TRUE(group->Interactable);
}

TEST_F(RewardStep, UnsetPopupsAreSkipped) {
    offer->NotAvailPopup = nullptr;
    offer->WatchVideoPopup = nullptr;
    offer->VideoWatchedPopup = nullptr;
    offer->BgroundImage = nullptr;
    offer->MainCanvas = nullptr;
    offer->CoinsText = nullptr;
    // The total must reach 1000 even with no label to show it, and the not-watched call must add
    // nothing.
    offer->updatecoins = true;
    offer->ifvideonotwatched();
    offer->ifvideowatched();
    offer->OffTarget(engine::ObjectRef());
    EXPECT_EQ(store().getInt("TotalMoney"), 1000);
    EXPECT_EQ(errors(), 0);
}

TEST_F(RewardStep, TheRewardedInterstitialStandsInWhenNoRewardedAdIsLoaded) {
    step();
    game::AdManagement& ads = bootedManager();
    // Dropping the rewarded ad after boot forces the fallback.
    ads._rewardedAd.reset();
    offer->updatecoins = true;
    offer->watchvideo();
    step();
    EXPECT_EQ(showingUnit(), adstest::kRewardedInterstitial);
    // The reward is not called by hand here: it has to arrive from the ad while these seconds run.
    stepSeconds(2.5);
    EXPECT_EQ(store().getInt("TotalMoney"), 1000);
    EXPECT_FALSE(on(noVideo));
}

}  // namespace
