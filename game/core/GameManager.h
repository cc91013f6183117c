#pragma once
// The level controller: one per gameplay scene. At start it turns the scene,
// which holds every level of both modes as inactive trees, into the stored
// level: it places the player (and in some levels the car), activates the
// level's tree, shows its instruction, dresses the police car for the mode
// and picks the player model. During the level it is the shared service that
// checkpoints, tasks and cutscenes call (controls, fades, sounds, the siren,
// the success camera); completion, failure, pause and settings are here too.

#include <functional>
#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/scene3d/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/PrefsUtility.h"

namespace game {

class GameManager : public engine::Component {
public:
    static engine::Ref<GameManager> Instance;

    engine::ObjectRef police_toplights;
    int ID = 0;
    int ModeID = 0;
    int SirenValue = 0;
    bool TimeBool = false;
    std::vector<engine::ObjectRef> Levels_PoliceMode;
    std::vector<engine::ObjectRef> Levels_FamilyMode;
    std::vector<engine::ObjectRef> SpawnPosition_police;
    std::vector<engine::ObjectRef> SpawnPosition_Family;
    std::vector<std::string> policemode_Instruction;
    std::vector<std::string> Familymode_Instruction;
    std::vector<engine::ObjectRef> ControlButtons;
    std::vector<engine::ObjectRef> CarStartPosition;
    engine::ObjectRef Player;
    engine::ObjectRef PlayerVehicle;
    engine::ObjectRef Joystick;
    engine::ObjectRef TrackPad;
    engine::ObjectRef TriggerParticle;
    engine::ObjectRef Almmari;
    engine::ObjectRef Oven;
    engine::Ref<engine::Camera> MainCamera;
    engine::ObjectRef CarCamera;
    engine::Ref<engine::Camera> CutSceneCam;
    engine::Ref<engine::Image> SuccessBox;
    engine::Ref<engine::Image> FailedBox;
    engine::Ref<engine::Image> PauseBox;
    engine::ObjectRef RateBox;
    engine::Ref<engine::Image> InfoBox;
    engine::Ref<engine::Image> SettingBox;
    engine::Ref<engine::Image> MiniMap;
    engine::Ref<engine::Image> FadeImage;
    engine::Ref<engine::Image> FadeCutSceneImage;
    engine::Ref<engine::Image> popupback;
    engine::Ref<engine::Image> FinalPopup;
    engine::Ref<engine::Image> ModecompletePopup;
    engine::Ref<engine::Image> BannerPanel;
    engine::Ref<engine::Image> Tagbar;
    engine::Ref<engine::Text> FadeWalaText;
    engine::Ref<engine::Text> InfoText;
    engine::Ref<engine::Canvas> DrivingCanvas;
    engine::Ref<engine::Canvas> ButonsCanvas;
    engine::Ref<engine::Button> CarIn;
    engine::Ref<engine::Button> CarOut;
    engine::Ref<engine::Button> SirenButton;
    engine::Ref<engine::Button> SkipButton;
    std::vector<engine::Ref<engine::Button>> TopButtons;
    engine::AudioClipAsset ButtonSound;
    engine::AudioClipAsset FailSound;
    engine::AudioClipAsset pick;
    engine::AudioClipAsset hit;
    engine::Ref<engine::AudioSource> sirenAudiosource;
    engine::TemplateAsset FootPrints_prefab;
    engine::ObjectRef redlight;
    engine::ObjectRef bluelight;
    engine::MaterialAsset POlice_car_m;
    engine::TextureAsset POlice_T;
    engine::TextureAsset Offduty_T;
    engine::Ref<engine::Text> totalscoresuccess;
    engine::Ref<engine::Text> PauseInfo;
    engine::DataAsset<PrefsUtility> pu;
    engine::ObjectRef SkipLevelBtn;

    // Hooks.
    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;

    // Level start.
    void PlayerPosiTion();
    void LoadLevel();

    // Shared services.
    void HideGameGUI();
    void ShowGameGUI();
    void HideTopButtons();
    void ShowTopButtons();
    void HideCanvas();
    void ShowCanvas();
    void hideuper();
    void showuper();
    void ImageFade();
    void FadeImageOn();
    void FadeImageFalse();
    void FreezPlayerCar();
    void UnFreezPlayerCar();
    void Playsound(const engine::AudioClipAsset& clip);
    void PickSound(float time);
    void ButtonClickSound();
    void ShowInfoBox();
    void ShowInfoBoxCar();
    void HideInfoBox();
    void InfoOK();
    // The dialogue panel's button: the next line of the conversation at TriggerParticle.
    void DialogueCheck();
    void ChnagePoliceSiren();
    void OnSuccessCam();
    void OffSuccessCam();
    void setcam();

    // Completion and failure.
    void LevelComplete();
    void LevelUP();
    void ShowSuccessBox();
    void Completepopup();
    void DelayInAd_Intersitial();
    void ShowFailedBox();
    void FailedBox1();
    void SkipLevel();

    // The popups' buttons.
    void SuccessNext();
    void SuccessRestart();
    void Restart();
    void Home();
    void modeselection();
    void Pause();
    void Resume();
    void setting_on();
    void setting_off();
    void SkipWindow();
    void SkipYes();
    void SkipNO();
    void RateUs();

    // The progress of the current mode: the level index that may be played, read afresh.
    int CurrentModeProgress() const;
    const std::string& levelKey() const { return key; }

private:
    bool sprintHintShowing() const;
    engine::Routine fadeSequence();
    engine::Routine fadeOutSequence();
    engine::Routine pickSoundSequence(float time);
    engine::AudioSource* oneShotSource() const;
    void openFamilyModeAfterTheLastLevel();
    // Runs `onComplete` when the short ad loading panel closes (at once when there is no panel).
    void showLoadingPanel(std::function<void()> onComplete);
    void setActive(const engine::ObjectRef& object, bool active) const;
    template <class T>
    void setActive(const engine::Ref<T>& component, bool active) const;

    std::string key;
    int successvalue = 0;
    bool completed = false;    // the level-end step has run (a level is completed once)
    bool successPaid = false;  // the success box has paid its coins (once per level)
};

}  // namespace game
