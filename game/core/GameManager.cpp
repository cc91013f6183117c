#include "game/core/GameManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/kits/FollowCamera.h"
#include "engine/kits/MinimapController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene3d/Scene3DSystem.h"
#include "engine/services/AnalyticsService.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ads/AdLoad.h"
#include "game/ads/AdManagement.h"
#include "game/core/CLProgress.h"
#include "game/core/LevelCatalogue.h"
#include "game/core/PlayerCar.h"
#include "game/core/PlayerActive.h"
#include "game/player/PlayerAnimationC.h"

namespace game {

engine::Ref<GameManager> GameManager::Instance;

namespace {

void placeAt(engine::Object& object, const engine::ObjectRef& marker) {
    object.transform().setPosition(marker->transform().position());
    object.transform().setRotation(marker->transform().rotation());
}

void logAnalytics(engine::World& world, const char* prefix, int mode, int level) {
    if (mode != 0 && mode != 1) return;
    const std::string name = std::string(mode == 0 ? "Mode1" : "Mode2") + prefix + std::to_string(level);
    if (auto* analytics = world.service<engine::services::AnalyticsService>()) analytics->logEvent(name);
    else engine::Log::info("analytics event " + name + " (no analytics service)");
}

AdManagement* ads() { return AdManagement::instance.get(); }

}  // namespace

void GameManager::setActive(const engine::ObjectRef& object, bool active) const { object->setActive(active); }

template <class T>
void GameManager::setActive(const engine::Ref<T>& component, bool active) const {
    component->object().setActive(active);
}

engine::AudioSource* GameManager::oneShotSource() const { return object().getComponent<engine::AudioSource>(); }

int GameManager::CurrentModeProgress() const {
    const auto& keys = pu->LevelOFMode();
    if (ModeID < 0 || ModeID >= static_cast<int>(keys.size())) return 0;
    return world().settings().getInt(keys[static_cast<std::size_t>(ModeID)]);
}

void GameManager::onCreate() { key = "Level"; }

void GameManager::onStart() {
    Instance = this;
    world().time().setTimeScale(1.0f);
    ModeID = world().settings().getInt(pu->CurruntMode());
    ID = world().settings().getInt(key);
    // A tampered or corrupted store must not take the level start down: fall back to a level that exists.
    const LevelChoice safe = safeLevel(ModeID, ID, Levels_PoliceMode.size(), Levels_FamilyMode.size());
    if (safe.mode != ModeID || safe.level != ID) {
        engine::Log::warning("stored mode " + std::to_string(ModeID) + " level " + std::to_string(ID) +
                             " does not exist; playing mode " + std::to_string(safe.mode) + " level " +
                             std::to_string(safe.level));
        ModeID = safe.mode;
        ID = safe.level;
    }
    logAnalytics(world(), "LevelStart", ModeID, ID);
    PlayerPosiTion();
    LoadLevel();
    HideCanvas();

    auto* active = object().getComponent<PlayerActive>();
    const int model = ModeID == 0 && ID >= 2 ? 1 : 0;
    if (active && model < static_cast<int>(active->PlayerModels.size())) {
        active->PlayerModels[static_cast<std::size_t>(model)]->setActive(true);
        active->ChangeModel(model);
    }
    if (ID == 7) Player->getComponent<PlayerAnimationC>()->Not_run = false;

    successvalue = 0;
    if (ID < CurrentModeProgress() || ID == 14) SkipLevelBtn->setActive(false);
}

void GameManager::onUpdate() {
    if (world().input().key("N")) world().loadScene("LevelSelector");
}

void GameManager::onDestroy() {
    if (auto* manager = ads()) manager->HideSuccessBanner();
}

void GameManager::PlayerPosiTion() {
    const auto index = static_cast<std::size_t>(ID);
    auto placeCar = [&](std::size_t marker) {
        PlayerVehicle->setActive(true);
        placeAt(*PlayerVehicle, CarStartPosition.at(marker));
    };
    if (ModeID == 0) {
        placeAt(*Player, SpawnPosition_police.at(index));
        if (ID <= 2) placeCar(5);
        else if (ID == 3 || ID == 4 || ID == 5 || ID == 10 || ID == 11 || ID == 13) placeCar(0);
    } else if (ModeID == 1) {
        placeAt(*Player, SpawnPosition_Family.at(index));
        if (ID == 6) placeCar(2);
        else if (ID == 8) placeCar(4);
    }
}

void GameManager::LoadLevel() {
    if (ModeID != 0 && ModeID != 1) return;
    const bool police = ModeID == 0;
    const auto index = static_cast<std::size_t>(ID);
    (police ? Levels_PoliceMode : Levels_FamilyMode).at(index)->setActive(true);
    InfoText->setText((police ? policemode_Instruction : Familymode_Instruction).at(index));
    if (auto* scene = world().system<engine::Scene3DSystem>()) {
        auto material = scene->material(POlice_car_m);
        auto livery = scene->texture(police ? POlice_T : Offduty_T);
        material->setTexture(engine::Material::kMainTex, livery);
        material->setTexture(engine::Material::kEmissionMap, livery);
    }
    police_toplights->setActive(police);
    SirenButton->setInteractable(police);
}

void GameManager::HideGameGUI() {
    Joystick->setActive(false);
    ControlButtons.at(0)->setActive(false);
}

void GameManager::ShowGameGUI() {
    if (!Player->activeSelf()) return;
    Joystick->setActive(true);
    ControlButtons.at(0)->setActive(true);
}

void GameManager::HideTopButtons() {
    for (auto& button : TopButtons) setActive(button, false);
    SkipLevelBtn->setActive(false);
}

void GameManager::ShowTopButtons() {
    for (auto& button : TopButtons) setActive(button, true);
    if (ID != 14 && ID >= CurrentModeProgress()) SkipLevelBtn->setActive(true);
}

void GameManager::HideCanvas() {
    setActive(ButonsCanvas, false);
    Joystick->setActive(false);
    ControlButtons.at(0)->setActive(false);
    if (ID >= CurrentModeProgress()) SkipLevelBtn->setActive(false);
}

void GameManager::ShowCanvas() {
    setActive(ButonsCanvas, true);
    if (Player->activeSelf()) {
        Joystick->setActive(true);
        if (ID != 0) {
            ControlButtons.at(0)->setActive(true);
            if (ID == 14) return;
        }
    } else if (ID == 14) {
        return;
    }
    if (ID >= CurrentModeProgress()) SkipLevelBtn->setActive(true);
}

void GameManager::hideuper() { setActive(ButonsCanvas, false); }
void GameManager::showuper() { setActive(ButonsCanvas, true); }

void GameManager::ImageFade() { startRoutine(fadeSequence()); }

engine::Routine GameManager::fadeSequence() {
    setActive(FadeCutSceneImage, true);
    auto* group = FadeCutSceneImage->object().getComponent<engine::CanvasGroup>();
    group->setAlpha(0.0f);
    for (int i = 0; i < 21; ++i) {
        group->setAlpha(group->alpha() + 0.05f);
        co_await engine::waitSeconds(0.005f);
    }
    co_await engine::waitSeconds(1.0f);
    startRoutine(fadeOutSequence());
}

engine::Routine GameManager::fadeOutSequence() {
    setActive(FadeCutSceneImage, true);
    auto* group = FadeCutSceneImage->object().getComponent<engine::CanvasGroup>();
    group->setAlpha(1.0f);
    for (int i = 0; i < 21; ++i) {
        group->setAlpha(group->alpha() - 0.05f);
        co_await engine::waitSeconds(0.005f);
    }
    setActive(FadeCutSceneImage, false);
}

void GameManager::FadeImageOn() { setActive(FadeImage, true); }
void GameManager::FadeImageFalse() { setActive(FadeImage, false); }

void GameManager::FreezPlayerCar() {
    PlayerVehicle->getComponent<engine::Rigidbody>()->Drag = 8.0f;
    setCarThrottle(*PlayerVehicle, 0.0f);
}

void GameManager::UnFreezPlayerCar() {
    PlayerVehicle->getComponent<engine::Rigidbody>()->Drag = 0.0f;
    setCarThrottle(*PlayerVehicle, 1.0f);
}

void GameManager::Playsound(const engine::AudioClipAsset& clip) {
    if (auto* source = oneShotSource()) source->playOneShot(clip, 0.5f);
}

void GameManager::PickSound(float time) { startRoutine(pickSoundSequence(time)); }

engine::Routine GameManager::pickSoundSequence(float time) {
    co_await engine::waitSeconds(time);
    if (auto* source = oneShotSource()) source->playOneShot(pick, 0.5f);
}

void GameManager::ButtonClickSound() {
    if (auto* source = oneShotSource()) source->playOneShot(ButtonSound, 0.1f);
}

void GameManager::ShowInfoBox() {
    setActive(SkipButton, false);
    setActive(MainCamera, true);
    setActive(CutSceneCam, false);
    setActive(InfoBox, true);
    setActive(popupback, true);
}

void GameManager::ShowInfoBoxCar() {
    setActive(SkipButton, false);
    setActive(CutSceneCam, false);
    setActive(InfoBox, true);
    setActive(popupback, true);
    MiniMap->object().getComponent<engine::MinimapController>()->setTarget(PlayerVehicle);
}

void GameManager::HideInfoBox() {
    setActive(InfoBox, false);
    setActive(popupback, false);
}

void GameManager::InfoOK() {
    world().time().setTimeScale(1.0f);
    ButtonClickSound();
    HideInfoBox();
    ShowCanvas();
    if (auto* tween = MiniMap->object().getComponent("MoveTween")) tween->setEnabled(true);
    if (ID == 7 && ModeID == 1) setActive(Tagbar, true);
}

void GameManager::ChnagePoliceSiren() {
    if (SirenValue == 1) {
        redlight->setActive(false);
        bluelight->setActive(false);
        SirenValue = 0;
        sirenAudiosource->setEnabled(false);
    } else {
        SirenValue = 1;
        redlight->setActive(true);
        bluelight->setActive(true);
        sirenAudiosource->setEnabled(true);
    }
}

void GameManager::OnSuccessCam() {
    setActive(MiniMap, false);
    auto* active = object().getComponent<PlayerActive>();
    active->activeplayer->transform().child(0)->object().setActive(true);
    setActive(MainCamera, false);
    HideCanvas();
}

void GameManager::OffSuccessCam() {
    auto* active = object().getComponent<PlayerActive>();
    active->activeplayer->transform().child(0)->object().setActive(false);
    setActive(MainCamera, true);
}

void GameManager::setcam() {
    auto* follow = MainCamera->object().getComponent<engine::FollowCamera>();
    follow->Yaw = follow->Target->transform().eulerAngles().y;
}

// ---------------------------------------------------------------------------
// Completion and failure

void GameManager::LevelComplete() {
    // A level is completed once: a second completion entry (two markers, a skip
    // after the end) must neither move progress twice nor log a second end.
    if (completed) {
        engine::Log::debug("level already complete");
        return;
    }
    completed = true;
    logAnalytics(world(), "LevelEnd", ModeID, ID);
    LevelUP();
}

void GameManager::LevelUP() { object().getComponent<CLProgress>()->UpdateLevel(key, ID); }

void GameManager::ShowSuccessBox() {
    if (successPaid) return;  // each level pays its 200 coins once
    successPaid = true;
    if (auto* manager = ads()) manager->HideSmallBanner();
    auto& store = world().settings();
    store.setInt("TotalMoney", store.getInt("TotalMoney") + 200);
    totalscoresuccess->setText(std::to_string(store.getInt("TotalMoney")));
    setActive(popupback, true);
    if (ID == 0 || ID % 4 != 0 || store.getInt("Rated") != 0) {
        Completepopup();
    } else {
        RateBox->setActive(true);
        setActive(popupback, false);
    }
    if (sirenAudiosource->enabled()) sirenAudiosource->setEnabled(false);
    HideCanvas();
}

void GameManager::Completepopup() {
    if (successvalue != 0) return;
    successvalue = 1;
    if (ModeID == 1 && ID == 14) openFamilyModeAfterTheLastLevel();
    setActive(SuccessBox, true);
    setActive(BannerPanel, true);
    if (auto* manager = ads()) manager->ShowSuccessBanner();
    invoke("DelayInAd_Intersitial", 1.0f);
}

void GameManager::openFamilyModeAfterTheLastLevel() {
    // The last family level opens family mode in the level selection screen.
    // The progress the player earned is kept: opening a mode never lowers it.
    auto& store = world().settings();
    store.setInt("mode_lock_1", 1);
    const std::string& familyKey = pu->LevelOFMode().at(1);
    if (store.getInt(familyKey) < 1) store.setInt(familyKey, 1);
}

void GameManager::DelayInAd_Intersitial() {
    if (auto* manager = ads()) manager->ShowInterstitial();
}

void GameManager::ShowFailedBox() {
    if (auto* source = oneShotSource()) source->playOneShot(FailSound, 1.0f);
    invoke("FailedBox1", 3.0f);
}

void GameManager::FailedBox1() {
    setActive(FailedBox, true);
    HideCanvas();
}

void GameManager::SkipLevel() {
    LevelComplete();
    SuccessNext();
}

void GameManager::SuccessNext() { world().loadScene("Loading"); }

void GameManager::SuccessRestart() {
    ButtonClickSound();
    object().getComponent<CLProgress>()->UpdateLevel(key, ID - 1);
    world().loadScene("Loading");
    if (auto* manager = ads()) manager->ShowInterstitial();
}

void GameManager::Restart() {
    ButtonClickSound();
    world().loadScene("Loading");
}

void GameManager::Home() {
    ButtonClickSound();
    if (auto* manager = ads()) manager->ShowInterstitial();
    world().loadScene("splash");
}

void GameManager::modeselection() {
    world().settings().setInt("Level", 0);
    world().settings().setInt(pu->CurruntMode(), ModeID + 1);
    world().loadScene("Loading");
}

void GameManager::Pause() {
    ButtonClickSound();
    engine::Ref<GameManager> self = this;
    showLoadingPanel([self] {
        GameManager& gm = *self;
        gm.PauseInfo->setText(gm.InfoText->text());
        gm.setActive(gm.popupback, true);
        gm.setActive(gm.PauseBox, true);
        gm.hideuper();
    });
    if (auto* manager = ads()) manager->ShowSettingBanner();
}

void GameManager::Resume() {
    if (auto* manager = ads()) manager->HideSettingBanner();
    ButtonClickSound();
    setActive(PauseBox, false);
    setActive(popupback, false);
    showuper();
    world().time().setTimeScale(1.0f);
}

void GameManager::setting_on() {
    engine::Ref<GameManager> self = this;
    showLoadingPanel([self] { self->setActive(self->SettingBox, true); });
    if (auto* manager = ads()) manager->ShowSettingBanner();
}

void GameManager::setting_off() {
    if (auto* manager = ads()) manager->HideSettingBanner();
    world().time().setTimeScale(1.0f);
    setActive(SettingBox, false);
}

void GameManager::SkipWindow() {
    if (FailedBox->enabled()) setActive(FailedBox, false);
    HideCanvas();
    DrivingCanvas->setEnabled(false);
}

void GameManager::SkipYes() { ButtonClickSound(); }

void GameManager::SkipNO() {
    ButtonClickSound();
    ShowFailedBox();
}

void GameManager::RateUs() { ButtonClickSound(); }

void GameManager::showLoadingPanel(std::function<void()> onComplete) {
    if (AdLoad* panel = AdLoad::Instance()) panel->ShowPanel(std::move(onComplete));
    else if (onComplete) onComplete();  // no panel in this scene: open at once
}

}  // namespace game

using game::GameManager;
VELMORRA_REGISTER(GameManager) {
    // The level controller starts before everything that reads its level at start.
    type.order(-100);
    type.field("police_toplights", &GameManager::police_toplights);
    type.field("ID", &GameManager::ID);
    type.field("ModeID", &GameManager::ModeID);
    type.field("SirenValue", &GameManager::SirenValue);
    type.field("TimeBool", &GameManager::TimeBool);
    type.field("Levels_PoliceMode", &GameManager::Levels_PoliceMode);
    type.field("Levels_FamilyMode", &GameManager::Levels_FamilyMode);
    type.field("SpawnPosition_police", &GameManager::SpawnPosition_police);
    type.field("SpawnPosition_Family", &GameManager::SpawnPosition_Family);
    type.field("policemode_Instruction", &GameManager::policemode_Instruction);
    type.field("Familymode_Instruction", &GameManager::Familymode_Instruction);
    type.field("ControlButtons", &GameManager::ControlButtons);
    type.field("CarStartPosition", &GameManager::CarStartPosition);
    type.field("Player", &GameManager::Player);
    type.field("PlayerVehicle", &GameManager::PlayerVehicle);
    type.field("Joystick", &GameManager::Joystick);
    type.field("TrackPad", &GameManager::TrackPad);
    type.field("TriggerParticle", &GameManager::TriggerParticle);
    type.field("Almmari", &GameManager::Almmari);
    type.field("Oven", &GameManager::Oven);
    type.field("MainCamera", &GameManager::MainCamera);
    type.field("CarCamera", &GameManager::CarCamera);
    type.field("CutSceneCam", &GameManager::CutSceneCam);
    type.field("SuccessBox", &GameManager::SuccessBox);
    type.field("FailedBox", &GameManager::FailedBox);
    type.field("PauseBox", &GameManager::PauseBox);
    type.field("RateBox", &GameManager::RateBox);
    type.field("InfoBox", &GameManager::InfoBox);
    type.field("SettingBox", &GameManager::SettingBox);
    type.field("MiniMap", &GameManager::MiniMap);
    type.field("FadeImage", &GameManager::FadeImage);
    type.field("FadeCutSceneImage", &GameManager::FadeCutSceneImage);
    type.field("popupback", &GameManager::popupback);
    type.field("FinalPopup", &GameManager::FinalPopup);
    type.field("ModecompletePopup", &GameManager::ModecompletePopup);
    type.field("BannerPanel", &GameManager::BannerPanel);
    type.field("Tagbar", &GameManager::Tagbar);
    type.field("FadeWalaText", &GameManager::FadeWalaText);
    type.field("InfoText", &GameManager::InfoText);
    type.field("DrivingCanvas", &GameManager::DrivingCanvas);
    type.field("ButonsCanvas", &GameManager::ButonsCanvas);
    type.field("CarIn", &GameManager::CarIn);
    type.field("CarOut", &GameManager::CarOut);
    type.field("SirenButton", &GameManager::SirenButton);
    type.field("SkipButton", &GameManager::SkipButton);
    type.field("TopButtons", &GameManager::TopButtons);
    type.field("ButtonSound", &GameManager::ButtonSound);
    type.field("FailSound", &GameManager::FailSound);
    type.field("pick", &GameManager::pick);
    type.field("hit", &GameManager::hit);
    type.field("sirenAudiosource", &GameManager::sirenAudiosource);
    type.field("FootPrints_prefab", &GameManager::FootPrints_prefab);
    type.field("redlight", &GameManager::redlight);
    type.field("bluelight", &GameManager::bluelight);
    type.field("POlice_car_m", &GameManager::POlice_car_m);
    type.field("POlice_T", &GameManager::POlice_T);
    type.field("Offduty_T", &GameManager::Offduty_T);
    type.field("totalscoresuccess", &GameManager::totalscoresuccess);
    type.field("PauseInfo", &GameManager::PauseInfo);
    type.field("pu", &GameManager::pu);
    type.field("SkipLevelBtn", &GameManager::SkipLevelBtn);

    for (auto [name, method] : std::initializer_list<std::pair<const char*, void (GameManager::*)()>>{
             {"PlayerPosiTion", &GameManager::PlayerPosiTion}, {"LoadLevel", &GameManager::LoadLevel},
             {"HideGameGUI", &GameManager::HideGameGUI},       {"ShowGameGUI", &GameManager::ShowGameGUI},
             {"HideTopButtons", &GameManager::HideTopButtons}, {"ShowTopButtons", &GameManager::ShowTopButtons},
             {"HideCanvas", &GameManager::HideCanvas},         {"ShowCanvas", &GameManager::ShowCanvas},
             {"hideuper", &GameManager::hideuper},             {"showuper", &GameManager::showuper},
             {"ImageFade", &GameManager::ImageFade},           {"FadeImageOn", &GameManager::FadeImageOn},
             {"FadeImageFalse", &GameManager::FadeImageFalse}, {"FreezPlayerCar", &GameManager::FreezPlayerCar},
             {"UnFreezPlayerCar", &GameManager::UnFreezPlayerCar}, {"ButtonClickSound", &GameManager::ButtonClickSound},
             {"ShowInfoBox", &GameManager::ShowInfoBox},       {"ShowInfoBoxCar", &GameManager::ShowInfoBoxCar},
             {"HideInfoBox", &GameManager::HideInfoBox},       {"InfoOK", &GameManager::InfoOK},
             {"ChnagePoliceSiren", &GameManager::ChnagePoliceSiren}, {"OnSuccessCam", &GameManager::OnSuccessCam},
             {"OffSuccessCam", &GameManager::OffSuccessCam},   {"setcam", &GameManager::setcam},
             {"LevelComplete", &GameManager::LevelComplete},   {"LevelUP", &GameManager::LevelUP},
             {"ShowSuccessBox", &GameManager::ShowSuccessBox}, {"Completepopup", &GameManager::Completepopup},
             {"DelayInAd_Intersitial", &GameManager::DelayInAd_Intersitial},
             {"ShowFailedBox", &GameManager::ShowFailedBox},   {"FailedBox1", &GameManager::FailedBox1},
             {"SkipLevel", &GameManager::SkipLevel},           {"SuccessNext", &GameManager::SuccessNext},
             {"SuccessRestart", &GameManager::SuccessRestart}, {"Restart", &GameManager::Restart},
             {"Home", &GameManager::Home},                     {"modeselection", &GameManager::modeselection},
             {"Pause", &GameManager::Pause},                   {"Resume", &GameManager::Resume},
             {"setting_on", &GameManager::setting_on},         {"setting_off", &GameManager::setting_off},
             {"SkipWindow", &GameManager::SkipWindow},         {"SkipYes", &GameManager::SkipYes},
             {"SkipNO", &GameManager::SkipNO},                 {"RateUs", &GameManager::RateUs}})
        type.method(name, method);
    type.method("PickSound", &GameManager::PickSound);
}
