#pragma once
// The main menu: the coin total, the play button (through the loading screen
// to the level selection), the settings layer (opened after the ad loading
// panel), the exit prompt (also on the back key), the rating and more-games
// store links, the privacy page, the consent options button and the full
// reset. Every button operation starts with the click sound unless the
// player turned sound effects off ("SoundOnPref").

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Button;
class Canvas;
class Image;
class Text;
}  // namespace engine

namespace game {

class MainMenu : public engine::Component {
public:
    engine::Ref<engine::Canvas> MainCanvas;  // with a CanvasGroup
    engine::Ref<engine::Canvas> ExitCanvas;
    engine::Ref<engine::Canvas> SettingCanvas;  // carries SettingMusic
    engine::ObjectRef dailyreward;
    engine::ObjectRef rewardpanl;
    engine::ObjectRef LoadingAfterMenu;
    engine::AudioClipAsset ButonClick;
    engine::Ref<engine::Image> NotAvailablePopup;
    engine::Ref<engine::Text> TotalCoins;
    engine::Ref<engine::Button> ManageConsent_btn;

    void onStart() override;
    void onUpdate() override;

    void PlayLevel();
    void Reset();
    void ShowSettingCanvas();
    void OffSetting();
    void ShowExitCanvas();
    void NOExit();
    void YesExit();
    void RateUS();
    void MoreGames();
    void Privacy();
    void Share();
    void Notavailablepopup();
    void ButtonClickSound();

private:
    void setMenuInteractable(bool interactable);
    void showCoins();
    void openSettings();
    static bool isShown(engine::ObjectRef object);

    bool m_warnedNegativeCoins = false;
};

}  // namespace game
