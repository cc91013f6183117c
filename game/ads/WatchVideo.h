#pragma once
// Every "watch a video for a reward" offer of the game. The scene chooses
// what an earned reward grants: 1000 coins (`updatecoins`), the first locked
// level of the level list (`skiplevelSelection`), the level being played
// (`skipMainScene`), or the doubled level reward on the success screen
// (`DoubleScore`). The reward comes only when the ad network reports that
// the player earned it; with no rewarded ad loaded the "no video" popup
// shows instead.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Canvas;
class Image;
class Text;
}  // namespace engine

namespace game {

class WatchVideo : public engine::Component {
public:
    engine::Ref<engine::Text> CoinsText;
    engine::Ref<engine::Image> NotAvailPopup;
    engine::Ref<engine::Image> WatchVideoPopup;
    engine::Ref<engine::Image> VideoWatchedPopup;
    engine::Ref<engine::Image> BgroundImage;
    engine::Ref<engine::Canvas> MainCanvas;  // with a CanvasGroup
    bool updatecoins = false;
    bool skiplevelSelection = false;
    bool skipMainScene = false;
    bool DoubleScore = false;

    static constexpr int kRewardCoins = 1000;

    void watchvideo() { ShowRewardedInterstitialAd(); }
    void ShowRewardedInterstitialAd();
    void ifvideowatched();
    void ifvideonotwatched();
    void OffTarget(engine::ObjectRef Target);

private:
    void setScreenInteractable(bool interactable);
    static void setShown(engine::Ref<engine::Image>& image, bool shown);
};

}  // namespace game
