/*
 * Runs one level from start to exit. At start the stored mode and level choose the spawn point,
 * the level object, the instruction and the car's livery; after that the methods wait to be
 * called, through Instance or by registered name. The usual ending goes from LevelComplete to
 * ShowSuccessBox to Completepopup, each with its own flag so that its effect happens once. Scenes
 * pass the level on through the settings store, so a method that changes the stored level writes
 * it before it loads a scene.
 */
#include "game/core/GameManager.h"

#include <algorithm>

#include "engine/assets/DataAssetRegistration.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/kits/FollowCamera.h"
#include "engine/kits/MinimapController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene3d/ModelRenderer.h"
#include "engine/scene3d/Scene3DSystem.h"
#include "engine/services/AnalyticsService.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ads/AdLoad.h"
#include "game/ads/AdManagement.h"
#include "game/checkpoints/PickCheckPoint.h"
#include "game/core/CLProgress.h"
#include "game/core/ExecutionOrder.h"
#include "game/core/LevelCatalogue.h"
#include "game/core/PlayerCar.h"
#include "game/core/PlayerActive.h"
#include "game/player/PlayerAnimationC.h"
#include "game/player/PlayerMove.h"

namespace game {

engine::Ref<GameManager> GameManager::Instance;

namespace {

void placeAt(engine::Object& object, const engine::ObjectRef& marker) {
    object.transform().setPosition(marker->transform().position());
    object.transform().setRotation(marker->transform().rotation());
}

// Event names count modes from 1 but keep the level index as it is: mode 1, level 4 with the
// prefix "LevelEnd" gives "Mode2LevelEnd4". Other modes log nothing.
void logAnalytics(engine::World& world, const char* prefix, int mode, int level) {
    if (mode != 0 && mode != 1) return;
    const std::string name = std::string(mode == 0 ? "Mode1" : "Mode2") + prefix + std::to_string(level);
    if (auto* analytics = world.service<engine::services::AnalyticsService>()) analytics->logEvent(name);
    else engine::Log::info("analytics event " + name + " (no analytics service)");
}

// Null when there is no ad manager; each caller here tests for that and carries on without ads.
AdManagement* ads() { return AdManagement::instance.get(); }

}  // namespace

void GameManager::setActive(const engine::ObjectRef& object, bool active) const { object->setActive(active); }

template <class T>
void GameManager::setActive(const engine::Ref<T>& component, bool active) const {
    component->object().setActive(active);
}

// The audio source is optional: it is null when the object has none, and the callers then stay
// silent.
engine::AudioSource* GameManager::oneShotSource() const { return object().getComponent<engine::AudioSource>(); }

// Reads the stored progress of the current mode. A mode without a progress key counts as 0, so an
// odd mode index cannot read past the list.
int GameManager::CurrentModeProgress() const {
    const auto& keys = pu->LevelOFMode();
    if (ModeID < 0 || ModeID >= static_cast<int>(keys.size())) return 0;
    return world().settings().getInt(keys[static_cast<std::size_t>(ModeID)]);
}

// The key is set at creation because onStart already reads the stored level through it.
void GameManager::onCreate() { key = "Level"; }

// The order matters: the mode and level are read and checked first, because the placing and
// loading steps index their lists with them. The camera is turned only after the player stands at
// her spawn point, and the interface stays hidden until ShowCanvas.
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
    // The level opens with the camera behind her, looking the way her spawn point faces, so the first push of
    // the stick walks her the way the level meant her to look (at a door, into a room).
    if (auto* follow = MainCamera ? MainCamera->object().getComponent<engine::FollowCamera>() : nullptr;
        follow && follow->Target)
        setcam();
    LoadLevel();
    HideCanvas();

    auto* active = object().getComponent<PlayerActive>();
    // Police levels from 2 up use player model 1; police levels 0 and 1 and the whole family mode
    // use model 0.
    const int model = ModeID == 0 && ID >= 2 ? 1 : 0;
    if (active && model < static_cast<int>(active->PlayerModels.size())) {
        active->PlayerModels[static_cast<std::size_t>(model)]->setActive(true);
        active->ChangeModel(model);
    }
    if (ID == 7) Player.require<PlayerAnimationC>().Not_run = false;

    successvalue = 0;
    // A level already passed offers no skip: with progress 5, level 3 hides the button for good,
    // while level 5 gets it back from ShowCanvas. The last level has no next one to skip to.
    if (ID < CurrentModeProgress() || ID == kLastLevel) SkipLevelBtn->setActive(false);
}

void GameManager::onUpdate() {
    if (world().input().key("N")) world().loadScene("LevelSelector");
}

// The success banner put up by Completepopup is taken down here, when the level goes away,
// whichever way the player leaves.
void GameManager::onDestroy() {
    if (auto* manager = ads()) manager->HideSuccessBanner();
}

// Places the player at the marker of her level and, on some levels, switches the car on at one of
// the shared car markers. On the other levels the car is left as the scene has it. The at() calls
// throw when a marker list is too short.
void GameManager::PlayerPosiTion() {
    const auto index = static_cast<std::size_t>(ID);
    auto placeCar = [&](std::size_t marker) {
        PlayerVehicle->setActive(true);
        placeAt(*PlayerVehicle, CarStartPosition.at(marker));
    };
    if (ModeID == 0) {
        placeAt(*Player, SpawnPosition_police.at(index));
        // Police levels 0 to 2 share car marker 5 and the listed later ones share marker 0.
        if (ID <= 2) placeCar(5);
        else if (ID == 3 || ID == 4 || ID == 5 || ID == 10 || ID == 11 || ID == 13) placeCar(0);
    } else if (ModeID == 1) {
        placeAt(*Player, SpawnPosition_Family.at(index));
        if (ID == 6) placeCar(2);
        else if (ID == 8) placeCar(4);
    }
}

// Switches on the one level object and dresses the car for the mode. The level lists and the
// instruction lists run in parallel, so entry k of each belongs to level k.
void GameManager::LoadLevel() {
    if (ModeID != 0 && ModeID != 1) return;
    const bool police = ModeID == 0;
    const auto index = static_cast<std::size_t>(ID);
    (police ? Levels_PoliceMode : Levels_FamilyMode).at(index)->setActive(true);
    InfoText->setText((police ? policemode_Instruction : Familymode_Instruction).at(index));
    if (auto* scene = world().system<engine::Scene3DSystem>()) {
        auto material = scene->material(POlice_car_m);
        auto livery = scene->texture(police ? POlice_T : Offduty_T);
        // Both texture slots take the same livery; changing only the main one would leave the
        // other livery in the emission.
        material->setTexture(engine::Material::kMainTex, livery);
        material->setTexture(engine::Material::kEmissionMap, livery);
    }
    police_toplights->setActive(police);
    // The car's model carries its own roof light bar: off duty it is an ordinary family car.
    if (auto* body = PlayerVehicle ? PlayerVehicle->getComponentInChildren<engine::ModelRenderer>(true) : nullptr)
        body->setNodeHidden("sirens", !police);
    // Off duty the siren button stays visible but cannot be pressed.
    SirenButton->setInteractable(police);
}

void GameManager::HideGameGUI() {
    Joystick->setActive(false);
    ControlButtons.at(0)->setActive(false);
}

// Police level 1 teaches the run button: while the hint arrow (PlayerMove's Arrow, which the level puts
// up) points at it the stick waits, and the first sprint brings the stick (PlayerMove). Shown at once, the stick let a touch player walk off and
// never look at the arrow.
bool GameManager::sprintHintShowing() const {
    if (ModeID != 0 || ID != 1) return false;
    const auto* move = Player->getComponent<PlayerMove>();
    const engine::Image* arrow = move ? move->Arrow.get() : nullptr;
    return arrow && arrow->object().activeInHierarchy();
}

// Does nothing while the player object is off, for example when another object stands in for her,
// so that walking controls do not appear without a walker.
void GameManager::ShowGameGUI() {
    if (!Player->activeSelf()) return;
    if (!sprintHintShowing()) Joystick->setActive(true);
    ControlButtons.at(0)->setActive(true);
}

void GameManager::HideTopButtons() {
    for (auto& button : TopButtons) setActive(button, false);
    SkipLevelBtn->setActive(false);
}

void GameManager::ShowTopButtons() {
    for (auto& button : TopButtons) setActive(button, true);
    // The same rule as at start: the skip button returns only on a level not yet passed that is
    // not the last.
    if (ID != kLastLevel && ID >= CurrentModeProgress()) SkipLevelBtn->setActive(true);
}

// Hides the buttons canvas and the walking controls together. The skip button needs hiding only
// when the level is not yet passed, since otherwise onStart has already put it away.
void GameManager::HideCanvas() {
    setActive(ButonsCanvas, false);
    Joystick->setActive(false);
    ControlButtons.at(0)->setActive(false);
    if (ID >= CurrentModeProgress()) SkipLevelBtn->setActive(false);
}

// The counterpart of HideCanvas, but not a plain reverse: the walking controls return only while
// the player object is active, the stick waits for the sprint hint, and level 0 leaves the first
// control button hidden. The early returns keep the skip button off on the last level.
void GameManager::ShowCanvas() {
    setActive(ButonsCanvas, true);
    if (Player->activeSelf()) {
        if (!sprintHintShowing()) Joystick->setActive(true);
        if (ID != 0) {
            ControlButtons.at(0)->setActive(true);
            if (ID == kLastLevel) return;
        }
    } else if (ID == kLastLevel) {
        return;
    }
    if (ID >= CurrentModeProgress()) SkipLevelBtn->setActive(true);
}

// Touches only the buttons canvas, unlike HideCanvas. Pause and Resume use this pair, so the stick
// and the control button come back just as they were.
void GameManager::hideuper() { setActive(ButonsCanvas, false); }
void GameManager::showuper() { setActive(ButonsCanvas, true); }

void GameManager::ImageFade() { startRoutine(fadeSequence()); }

// Fades the cover in, holds it for a second, then hands over to fadeOutSequence, which runs as a
// routine of its own.
engine::Routine GameManager::fadeSequence() {
    setActive(FadeCutSceneImage, true);
    auto& group = FadeCutSceneImage.require<engine::CanvasGroup>();
    group.setAlpha(0.0f);
    // 21 steps of 0.05 add up to 1.05, just over the full range, so rounding in the float sums
    // cannot leave the cover short of opaque.
    for (int i = 0; i < 21; ++i) {
        group.setAlpha(group.alpha() + 0.05f);
        co_await engine::waitSeconds(0.005f);
    }
    co_await engine::waitSeconds(1.0f);
    startRoutine(fadeOutSequence());
}

engine::Routine GameManager::fadeOutSequence() {
    setActive(FadeCutSceneImage, true);
    auto& group = FadeCutSceneImage.require<engine::CanvasGroup>();
    group.setAlpha(1.0f);
    for (int i = 0; i < 21; ++i) {
        group.setAlpha(group.alpha() - 0.05f);
        co_await engine::waitSeconds(0.005f);
    }
    // Switched off at the end, so a fully transparent cover does not stay active over the screen.
    setActive(FadeCutSceneImage, false);
}

void GameManager::FadeImageOn() { setActive(FadeImage, true); }
void GameManager::FadeImageFalse() { setActive(FadeImage, false); }

// Holds the car by two means, heavy drag to slow it and a throttle of 0 so that it cannot pull
// away. UnFreezPlayerCar must undo both, and it sets fixed values rather than restoring earlier
// ones.
void GameManager::FreezPlayerCar() {
    PlayerVehicle.require<engine::Rigidbody>().Drag = 8.0f;
    setCarThrottle(*PlayerVehicle, 0.0f);
}

void GameManager::UnFreezPlayerCar() {
    PlayerVehicle.require<engine::Rigidbody>().Drag = 0.0f;
    setCarThrottle(*PlayerVehicle, 1.0f);
}

void GameManager::Playsound(const engine::AudioClipAsset& clip) {
    if (auto* source = oneShotSource()) source->playOneShot(clip, 0.5f);
}

void GameManager::PickSound(float time) { startRoutine(pickSoundSequence(time)); }

// The clip is played after the wait, and the audio source is looked up only then.
engine::Routine GameManager::pickSoundSequence(float time) {
    co_await engine::waitSeconds(time);
    if (auto* source = oneShotSource()) source->playOneShot(pick, 0.5f);
}

void GameManager::ButtonClickSound() {
    // The sound-effects switch of the settings silences the clicks of play as it does the menus'.
    if (world().settings().getInt("SoundOnPref") != 0) return;
    if (auto* source = oneShotSource()) source->playOneShot(ButtonSound, 0.1f);
}

void GameManager::ShowInfoBox() {
    setActive(SkipButton, false);
    setActive(MainCamera, true);
    setActive(CutSceneCam, false);
    setActive(InfoBox, true);
    setActive(popupback, true);
}

// The variant for a level at the wheel: it leaves the main camera alone and points the minimap at
// the car.
void GameManager::ShowInfoBoxCar() {
    setActive(SkipButton, false);
    setActive(CutSceneCam, false);
    setActive(InfoBox, true);
    setActive(popupback, true);
    MiniMap.require<engine::MinimapController>().setTarget(PlayerVehicle);
}

void GameManager::HideInfoBox() {
    setActive(InfoBox, false);
    setActive(popupback, false);
}

// Closes the instruction box and starts play: time runs at normal speed again and the controls
// hidden at start come back.
void GameManager::InfoOK() {
    world().time().setTimeScale(1.0f);
    ButtonClickSound();
    HideInfoBox();
    ShowCanvas();
    // The tween is found by its type name and may be absent; the minimap then simply does not
    // move.
    if (auto* tween = MiniMap->object().getComponent("MoveTween")) tween->setEnabled(true);
    if (ID == 7 && ModeID == 1) setActive(Tagbar, true);
}

// Passes the press on to the checkpoint held in TriggerParticle, which must carry a
// PickCheckPoint.
void GameManager::DialogueCheck() {
    ButtonClickSound();
    TriggerParticle->require<PickCheckPoint>().NextDialogue();
}

// A toggle kept in SirenValue, where 1 means on and any other value counts as off. Both lights and
// the sound change together with it.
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

// Swaps the main camera for the first child of the active player model, so that child must stay
// first in the model. OffSuccessCam undoes only this camera swap; the minimap, the controls and
// the driving canvas stay hidden.
void GameManager::OnSuccessCam() {
    setActive(MiniMap, false);
    require<PlayerActive>().activeplayer->requireChild(0).setActive(true);
    setActive(MainCamera, false);
    HideCanvas();
    // A level that ends at the wheel leaves no pedals over the success shot and its popup.
    if (engine::Canvas* driving = DrivingCanvas.get()) driving->setEnabled(false);
}

void GameManager::OffSuccessCam() {
    require<PlayerActive>().activeplayer->requireChild(0).setActive(false);
    setActive(MainCamera, true);
}

// Turns the follow camera to the heading of its target, so it looks the way the target faces. The
// target must be set; onStart checks that before calling.
void GameManager::setcam() {
    auto& follow = MainCamera.require<engine::FollowCamera>();
    follow.Yaw = follow.Target->transform().eulerAngles().y;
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
    // Logged with the level just played; LevelUP changes the stored level but not ID.
    logAnalytics(world(), "LevelEnd", ModeID, ID);
    LevelUP();
}

// Stores ID + 1 as the level to play and raises the progress, so the next scene load opens the
// following level.
void GameManager::LevelUP() { require<CLProgress>().UpdateLevel(key, ID); }

void GameManager::ShowSuccessBox() {
    if (successPaid) return;  // each level pays its 200 coins once
    successPaid = true;
    if (auto* manager = ads()) manager->HideSmallBanner();
    auto& store = world().settings();
    store.setInt("TotalMoney", store.getInt("TotalMoney") + 200);
    // Read back from the store after the payment, so the text shows the new total: 340 before
    // gives 540.
    totalscoresuccess->setText(std::to_string(store.getInt("TotalMoney")));
    setActive(popupback, true);
    // Levels 4, 8, 12 and so on ask for a rating until "Rated" is set. Level 0 is excluded by name
    // because 0 % 4 is also 0.
    if (ID == 0 || ID % 4 != 0 || store.getInt("Rated") != 0) {
        Completepopup();
    } else {
        // On this path the success popup is not opened by this call, and the backdrop switched on
        // above goes off again.
        RateBox->setActive(true);
        setActive(popupback, false);
    }
    if (sirenAudiosource->enabled()) sirenAudiosource->setEnabled(false);
    HideCanvas();
}

// Opens the success popup once per level; successvalue is 0 from onStart and 1 from the first call
// on.
void GameManager::Completepopup() {
    if (successvalue != 0) return;
    successvalue = 1;
    // Police mode done opens family mode: the mode-complete popup leads into it,
    // and the level selection screen must show it open too (a player who goes
    // home from that popup would otherwise find family mode still locked).
    if (ID == kLastLevel && (ModeID == kFamilyMode || ModeID == kPoliceMode)) openFamilyModeAfterTheLastLevel();
    setActive(SuccessBox, true);
    setActive(BannerPanel, true);
    if (auto* manager = ads()) manager->ShowSuccessBanner();
    // The popup gets a second on screen before the interstitial is asked for.
    invoke("DelayInAd_Intersitial", 1.0f);
}

void GameManager::openFamilyModeAfterTheLastLevel() {
    // The last level of a mode opens family mode in the level selection screen.
    // The progress the player earned is kept: opening a mode never lowers it.
    auto& store = world().settings();
    store.setInt("mode_lock_1", 1);
    const std::string& familyKey = pu->LevelOFMode().at(1);
    // A progress of 0 becomes 1, while a progress of 6 stays 6.
    if (store.getInt(familyKey) < 1) store.setInt(familyKey, 1);
}

void GameManager::DelayInAd_Intersitial() {
    if (auto* manager = ads()) manager->ShowInterstitial();
}

// The sound plays at once and the box follows 3 s later through the named call, which also hides
// the controls.
void GameManager::ShowFailedBox() {
    if (auto* source = oneShotSource()) source->playOneShot(FailSound, 1.0f);
    invoke("FailedBox1", 3.0f);
}

void GameManager::FailedBox1() {
    setActive(FailedBox, true);
    HideCanvas();
}

// Completes the level before the load, so the next scene reads the raised level. ShowSuccessBox is
// not called, so a skipped level pays no coins.
void GameManager::SkipLevel() {
    LevelComplete();
    SuccessNext();
}

void GameManager::SuccessNext() { world().loadScene("Loading"); }

// Replays the level just completed. Completion has already stored ID + 1, so the rule is run with
// ID - 1 to write ID back: after level 5 the store holds 6, and UpdateLevel with 4 stores 5. The
// progress stays at 6, because it is never lowered.
void GameManager::SuccessRestart() {
    ButtonClickSound();
    require<CLProgress>().UpdateLevel(key, ID - 1);
    world().loadScene("Loading");
    if (auto* manager = ads()) manager->ShowInterstitial();
}

// Writes nothing to the store, so the stored level is played again; after a failure that is still
// the current one.
void GameManager::Restart() {
    ButtonClickSound();
    world().loadScene("Loading");
}

void GameManager::Home() {
    ButtonClickSound();
    if (auto* manager = ads()) manager->ShowInterstitial();
    world().loadScene("splash");
}

// Moves on to the next mode from its first level, so police mode 0 leads to family mode 1. Both
// values are stored before the load, because the next start reads them.
void GameManager::modeselection() {
    world().settings().setInt("Level", 0);
    world().settings().setInt(pu->CurruntMode(), ModeID + 1);
    world().loadScene("Loading");
}

// The box opens from a callback that the loading panel may run later, so the callback holds a Ref
// to the manager instead of the bare pointer. The pause text is copied from the level's
// instruction at that moment.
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

// Undoes the steps of Pause and also sets the time scale to 1, so play runs at normal speed
// whatever scale the pause ended with.
void GameManager::Resume() {
    if (auto* manager = ads()) manager->HideSettingBanner();
    ButtonClickSound();
    setActive(PauseBox, false);
    setActive(popupback, false);
    showuper();
    world().time().setTimeScale(1.0f);
}

// Opens through the loading panel as Pause does, but leaves the backdrop and the buttons canvas
// alone.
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

// Hands the callback over to the panel when there is one; otherwise runs it before returning.
// Callers must therefore cope with both orders, and an empty callback is allowed when no panel
// exists.
void GameManager::showLoadingPanel(std::function<void()> onComplete) {
    if (AdLoad* panel = AdLoad::Instance()) panel->ShowPanel(std::move(onComplete));
    else if (onComplete) onComplete();  // no panel in this scene: open at once
}

}  // namespace game

using game::GameManager;
VELMORRA_REGISTER(GameManager) {
    // The level controller starts before everything that reads its level at start.
    type.order(game::order::kLevelController);
    VELMORRA_FIELD(police_toplights);
    VELMORRA_FIELD(ID);
    VELMORRA_FIELD(ModeID);
    VELMORRA_FIELD(SirenValue);
    VELMORRA_FIELD(TimeBool);
    VELMORRA_FIELD(Levels_PoliceMode);
    VELMORRA_FIELD(Levels_FamilyMode);
    VELMORRA_FIELD(SpawnPosition_police);
    VELMORRA_FIELD(SpawnPosition_Family);
    VELMORRA_FIELD(policemode_Instruction);
    VELMORRA_FIELD(Familymode_Instruction);
    VELMORRA_FIELD(ControlButtons);
    VELMORRA_FIELD(CarStartPosition);
    VELMORRA_FIELD(Player);
    VELMORRA_FIELD(PlayerVehicle);
    VELMORRA_FIELD(Joystick);
    VELMORRA_FIELD(TrackPad);
    VELMORRA_FIELD(TriggerParticle);
    VELMORRA_FIELD(Almmari);
    VELMORRA_FIELD(Oven);
    VELMORRA_FIELD(MainCamera);
    VELMORRA_FIELD(CarCamera);
    VELMORRA_FIELD(CutSceneCam);
    VELMORRA_FIELD(SuccessBox);
    VELMORRA_FIELD(FailedBox);
    VELMORRA_FIELD(PauseBox);
    VELMORRA_FIELD(RateBox);
    VELMORRA_FIELD(InfoBox);
    VELMORRA_FIELD(SettingBox);
    VELMORRA_FIELD(MiniMap);
    VELMORRA_FIELD(FadeImage);
    VELMORRA_FIELD(FadeCutSceneImage);
    VELMORRA_FIELD(popupback);
    VELMORRA_FIELD(FinalPopup);
    VELMORRA_FIELD(ModecompletePopup);
    VELMORRA_FIELD(BannerPanel);
    VELMORRA_FIELD(Tagbar);
    VELMORRA_FIELD(FadeWalaText);
    VELMORRA_FIELD(InfoText);
    VELMORRA_FIELD(DrivingCanvas);
    VELMORRA_FIELD(ButonsCanvas);
    VELMORRA_FIELD(CarIn);
    VELMORRA_FIELD(CarOut);
    VELMORRA_FIELD(SirenButton);
    VELMORRA_FIELD(SkipButton);
    VELMORRA_FIELD(TopButtons);
    VELMORRA_FIELD(ButtonSound);
    VELMORRA_FIELD(FailSound);
    VELMORRA_FIELD(pick);
    VELMORRA_FIELD(hit);
    VELMORRA_FIELD(sirenAudiosource);
    VELMORRA_FIELD(FootPrints_prefab);
    VELMORRA_FIELD(redlight);
    VELMORRA_FIELD(bluelight);
    VELMORRA_FIELD(POlice_car_m);
    VELMORRA_FIELD(POlice_T);
    VELMORRA_FIELD(Offduty_T);
    VELMORRA_FIELD(totalscoresuccess);
    VELMORRA_FIELD(PauseInfo);
    VELMORRA_FIELD(pu);
    VELMORRA_FIELD(SkipLevelBtn);

    // Delayed calls find these methods by name: "FailedBox1", "DelayInAd_Intersitial" and, from
    // FadeSuccess, "ShowSuccessBox". Renaming one means changing its string as well.
    VELMORRA_METHOD(PlayerPosiTion);
    VELMORRA_METHOD(LoadLevel);
    VELMORRA_METHOD(HideGameGUI);
    VELMORRA_METHOD(ShowGameGUI);
    VELMORRA_METHOD(HideTopButtons);
    VELMORRA_METHOD(ShowTopButtons);
    VELMORRA_METHOD(HideCanvas);
    VELMORRA_METHOD(ShowCanvas);
    VELMORRA_METHOD(hideuper);
    VELMORRA_METHOD(showuper);
    VELMORRA_METHOD(ImageFade);
    VELMORRA_METHOD(FadeImageOn);
    VELMORRA_METHOD(FadeImageFalse);
    VELMORRA_METHOD(FreezPlayerCar);
    VELMORRA_METHOD(UnFreezPlayerCar);
    VELMORRA_METHOD(ButtonClickSound);
    VELMORRA_METHOD(ShowInfoBox);
    VELMORRA_METHOD(ShowInfoBoxCar);
    VELMORRA_METHOD(HideInfoBox);
    VELMORRA_METHOD(InfoOK);
    VELMORRA_METHOD(DialogueCheck);
    VELMORRA_METHOD(ChnagePoliceSiren);
    VELMORRA_METHOD(OnSuccessCam);
    VELMORRA_METHOD(OffSuccessCam);
    VELMORRA_METHOD(setcam);
    VELMORRA_METHOD(LevelComplete);
    VELMORRA_METHOD(LevelUP);
    VELMORRA_METHOD(ShowSuccessBox);
    VELMORRA_METHOD(Completepopup);
    VELMORRA_METHOD(DelayInAd_Intersitial);
    VELMORRA_METHOD(ShowFailedBox);
    VELMORRA_METHOD(FailedBox1);
    VELMORRA_METHOD(SkipLevel);
    VELMORRA_METHOD(SuccessNext);
    VELMORRA_METHOD(SuccessRestart);
    VELMORRA_METHOD(Restart);
    VELMORRA_METHOD(Home);
    VELMORRA_METHOD(modeselection);
    VELMORRA_METHOD(Pause);
    VELMORRA_METHOD(Resume);
    VELMORRA_METHOD(setting_on);
    VELMORRA_METHOD(setting_off);
    VELMORRA_METHOD(SkipWindow);
    VELMORRA_METHOD(SkipYes);
    VELMORRA_METHOD(SkipNO);
    VELMORRA_METHOD(RateUs);
    VELMORRA_METHOD(PickSound);
}
