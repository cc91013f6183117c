/*
 * Shows a rewarded ad and carries out the scene's chosen rewards once it is earned.
 * ShowRewardedInterstitialAd picks a loaded ad and passes it a callback that leads to
 * ifvideowatched; with no ad it goes straight to ifvideonotwatched. The popups and the canvas
 * group's Interactable flag are switched along the way, and OffTarget closes a popup and gives the
 * screen back.
 */
#include "game/ads/WatchVideo.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManagement.h"
#include "game/core/GameManager.h"
#include "game/core/PreSuccess.h"
#include "game/frontend/Coins.h"
#include "game/frontend/LevelManager.h"

namespace game {

void WatchVideo::ShowRewardedInterstitialAd() {
    AdManagement* ads = AdManagement::instance.get();
    // The callback holds a Ref rather than this, because the reward may arrive after the offer has
    // been destroyed; get() then gives null and nothing is granted.
    engine::Ref<WatchVideo> self = this;
    auto onEarned = [self](const engine::services::Reward&) {
        if (WatchVideo* offer = self.get()) offer->ifvideowatched();
    };
    // The rewarded ad is preferred, and the rewarded interstitial is the fallback. Both get just
    // the earned callback, so nothing here changes if a video ends without a reward.
    if (ads && ads->_rewardedAd) {
        ads->_rewardedAd->show(onEarned);
        return;
    }
    if (ads && ads->_rewardedInterstitialAd) {
        ads->_rewardedInterstitialAd->show(onEarned);
        return;
    }
    engine::Log::info("WatchVideo on \"" + object().path() + "\": no rewarded video is loaded");
    ifvideonotwatched();
}

// The four reward flags are tested independently, so an offer with several set grants each of
// them, in this order.
void WatchVideo::ifvideowatched() {
    if (VideoWatchedPopup) {
        setShown(VideoWatchedPopup, true);
        setScreenInteractable(false);
    }
    if (WatchVideoPopup) {
        setShown(WatchVideoPopup, false);
        setScreenInteractable(true);
    }
    if (updatecoins) {
        // The coins are added even when no label is set; the label only displays the new total.
        const int total = addCoins(world().settings(), kRewardCoins);
        if (engine::Text* label = CoinsText.get()) label->setText(std::to_string(total));
    }
    if (skiplevelSelection) {
        if (LevelManager* screen = LevelManager::Instance.get()) screen->SkipLevel();
        else engine::Log::warning("WatchVideo on \"" + object().path() + "\": no level list to skip a level in");
    }
    if (skipMainScene) {
        // The in-level offer: the level being played counts as done and the next one loads.
        if (GameManager* level = GameManager::Instance.get()) level->SkipLevel();
        else engine::Log::warning("WatchVideo on \"" + object().path() + "\": no level being played to skip");
    }
    if (DoubleScore) {
        // Only while the success prompt is on the screen: it doubles the reward once and moves on.
        PreSuccess* prompt = PreSuccess::Instance.get();
        // The earned callback can come after the prompt has closed or been replaced, so its state
        // is checked now rather than when the video was started.
        if (prompt && prompt->Win && prompt->object().activeInHierarchy()) {
            prompt->DoubleReward();
            setShown(BgroundImage, false);
        }
    }
}

// Blocks the canvas group while the notice is up. OffTarget undoes this, so the notice has to be
// closed through it or the screen stays blocked.
void WatchVideo::ifvideonotwatched() {
    setShown(WatchVideoPopup, false);
    setScreenInteractable(false);
    setShown(NotAvailPopup, true);
    setShown(BgroundImage, true);
}

void WatchVideo::OffTarget(engine::ObjectRef Target) {
    if (engine::Object* target = Target.get()) target->setActive(false);
    setScreenInteractable(true);
    setShown(BgroundImage, false);
}

// Does nothing when the canvas is unset or has no CanvasGroup, so such a scene keeps its input
// during popups.
void WatchVideo::setScreenInteractable(bool interactable) {
    engine::Canvas* canvas = MainCanvas.get();
    if (!canvas) return;
    if (auto* group = canvas->object().getComponent<engine::CanvasGroup>()) group->Interactable = interactable;
}

// Switches the whole object that carries the image, so its children go with it. An unset reference
// is skipped, which lets a scene leave out popups.
void WatchVideo::setShown(engine::Ref<engine::Image>& image, bool shown) {
    if (engine::Image* i = image.get()) i->object().setActive(shown);
}

}  // namespace game

using game::WatchVideo;
VELMORRA_REGISTER(WatchVideo) {
    type.field("CoinsText", &WatchVideo::CoinsText);
    type.field("NotAvailPopup", &WatchVideo::NotAvailPopup);
    type.field("WatchVideoPopup", &WatchVideo::WatchVideoPopup);
    type.field("VideoWatchedPopup", &WatchVideo::VideoWatchedPopup);
    type.field("BgroundImage", &WatchVideo::BgroundImage);
    type.field("MainCanvas", &WatchVideo::MainCanvas);
    type.field("updatecoins", &WatchVideo::updatecoins);
    type.field("skiplevelSelection", &WatchVideo::skiplevelSelection);
    type.field("skipMainScene", &WatchVideo::skipMainScene);
    type.field("DoubleScore", &WatchVideo::DoubleScore);
    type.method("watchvideo", &WatchVideo::watchvideo);
    type.method("ShowRewardedInterstitialAd", &WatchVideo::ShowRewardedInterstitialAd);
    type.method("ifvideowatched", &WatchVideo::ifvideowatched);
    type.method("ifvideonotwatched", &WatchVideo::ifvideonotwatched);
    type.method("OffTarget", &WatchVideo::OffTarget);
}
