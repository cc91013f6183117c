/*
 * Runs the main menu: coin display, exit prompt, settings, and the buttons that lead to the store,
 * the privacy page or play. Opening the exit prompt or the settings makes the main canvas
 * non-interactive, and closing them has to restore it, so each pair of methods must stay matched.
 * The ad manager, loading panel and device service are looked up when needed and may be missing,
 * in which case the menu skips the step, falls back or logs a warning.
 */
#include "game/frontend/MainMenu.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/services/DeviceServices.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdLoad.h"
#include "game/ads/AdManagement.h"
#include "game/ads/AdsConsentController.h"
#include "game/frontend/Coins.h"
#include "game/frontend/FrontendSettings.h"
#include "game/frontend/SettingMusic.h"

namespace game {

namespace {
constexpr float kClickVolume = 0.5f;
}

void MainMenu::onStart() {
    // The time scale belongs to the world, so a value left by an earlier scene, such as a pause,
    // would otherwise carry over into the menu.
    world().time().setTimeScale(1.0f);
    if (engine::Canvas* settings = SettingCanvas.get())
        if (auto* music = settings->object().getComponent<SettingMusic>()) music->Firsttime();
    showCoins();
    if (AdManagement* ads = AdManagement::instance.get()) ads->ShowSmallBanner();

    // The button stays disabled unless the consent controller, found on the ad manager's object,
    // already reports completion. That is read once here, and the listener is added only in that
    // case.
    if (engine::Button* consent = ManageConsent_btn.get()) {
        consent->setInteractable(false);
        AdManagement* ads = AdManagement::instance.get();
        auto* controller = ads ? ads->object().getComponent<AdsConsentController>() : nullptr;
        if (controller && controller->UserConsent_Complete) {
            consent->setInteractable(true);
            engine::Ref<AdsConsentController> target = controller;
            consent->OnClick.addListener([target] {
                if (AdsConsentController* c = target.get()) c->OpenPrivacyOptions();
            });
        }
    }
}

// Polling the total every frame shows coin changes without anyone having to notify the menu.
void MainMenu::onUpdate() {
    showCoins();
    if (world().input().keyDown("Back")) ShowExitCanvas();
}

void MainMenu::showCoins() {
    const int total = world().settings().getInt("TotalMoney");
    // The flag limits this to one warning, because the method runs every frame.
    if (total < 0 && !m_warnedNegativeCoins) {
        m_warnedNegativeCoins = true;
        engine::Log::warning("MainMenu: the stored coin total is negative (" + std::to_string(total) + ")");
    }
    if (engine::Text* label = TotalCoins.get()) label->setText(coinsText(total));
}

void MainMenu::ButtonClickSound() {
    // Zero is the audible setting, so any other stored value mutes the click.
    if (world().settings().getInt("SoundOnPref") != 0) return;
    if (auto* source = getComponent<engine::AudioSource>()) source->playOneShot(ButonClick, kClickVolume);
}

// Checks the parents too: an object that is active itself but sits under an inactive parent does
// not count as shown, and neither does an empty reference.
bool MainMenu::isShown(engine::ObjectRef object) {
    engine::Object* o = object.get();
    return o && o->activeInHierarchy();
}

// Acts on the group of the main canvas, so one flag covers the menu while another canvas is open.
void MainMenu::setMenuInteractable(bool interactable) {
    engine::Canvas* canvas = MainCanvas.get();
    auto* group = canvas ? canvas->object().getComponent<engine::CanvasGroup>() : nullptr;
    if (group) group->Interactable = interactable;
    else engine::Log::warning("MainMenu on \"" + object().path() + "\": the main canvas has no CanvasGroup");
}

void MainMenu::ShowExitCanvas() {
    engine::Canvas* settings = SettingCanvas.get();
    // Back is ignored while the settings or either reward panel is showing, so the prompt does not
    // open on top of them.
    if ((settings && settings->object().activeInHierarchy()) || isShown(dailyreward) || isShown(rewardpanl)) return;
    // The prompt is already up: a second back press leaves it as it is.
    if (ExitCanvas->object().activeInHierarchy()) return;
    ButtonClickSound();
    ExitCanvas->object().setActive(true);
    setMenuInteractable(false);
    if (AdManagement* ads = AdManagement::instance.get()) ads->ShowSettingBanner();
}

// Undoes the steps of ShowExitCanvas: banner, prompt and menu input.
void MainMenu::NOExit() {
    if (AdManagement* ads = AdManagement::instance.get()) ads->HideSettingBanner();
    ButtonClickSound();
    ExitCanvas->object().setActive(false);
    setMenuInteractable(true);
}

void MainMenu::YesExit() {
    ButtonClickSound();
    // The device service is preferred for quitting; the world's own quit request covers runs
    // without one.
    if (auto* device = world().service<engine::services::DeviceServices>()) device->quit();
    else world().requestQuit();
}

// The banner goes up before the loading panel and is taken down in openSettings, which both paths
// reach. The panel may call back later, hence the Ref in place of a bare this.
void MainMenu::ShowSettingCanvas() {
    if (AdManagement* ads = AdManagement::instance.get()) ads->ShowSettingBanner();
    AdLoad* panel = AdLoad::Instance();
    if (!panel) {
        // No loading panel in this run (the menu started on its own): open at once.
        openSettings();
        return;
    }
    engine::Ref<MainMenu> self = this;
    panel->ShowPanel([self] {
        if (MainMenu* menu = self.get()) menu->openSettings();
    });
}

// The click sounds here, when the settings actually open, not when the loading panel appears.
void MainMenu::openSettings() {
    if (AdManagement* ads = AdManagement::instance.get()) ads->HideSettingBanner();
    ButtonClickSound();
    SettingCanvas->object().setActive(true);
    setMenuInteractable(false);
}

// There is no banner to hide, since openSettings has already done that.
void MainMenu::OffSetting() {
    ButtonClickSound();
    SettingCanvas->object().setActive(false);
    setMenuInteractable(true);
}

// Loads no scene itself; it just activates the object that takes over from here.
void MainMenu::PlayLevel() {
    ButtonClickSound();
    LoadingAfterMenu->setActive(true);
}

// Erasing the store also removes the "reset" marker of LevelManager, so its next start closes the
// mode locks again.
void MainMenu::Reset() {
    ButtonClickSound();
    auto& store = world().settings();
    // One erase and one write: the store file is replaced as a whole, so a
    // game killed now finds either every old value or the first-run state,
    // never progress without the keys that go with it.
    store.deleteAll();
    if (!store.flush()) engine::Log::warning("MainMenu: the erased store could not be written yet; it is retried");
    // Reloading the menu makes onStart run again on the emptied store, even when the flush above
    // failed.
    world().loadScene("MainMenu");
}

void MainMenu::RateUS() {
    ButtonClickSound();
    if (AdManagement* ads = AdManagement::instance.get()) ads->RateUs();
    else engine::Log::warning("MainMenu: no ad manager in this run; the store page cannot be opened");
}

void MainMenu::MoreGames() {
    ButtonClickSound();
    if (AdManagement* ads = AdManagement::instance.get()) ads->MoreGames();
    else engine::Log::warning("MainMenu: no ad manager in this run; the store search cannot be opened");
}

void MainMenu::Privacy() {
    ButtonClickSound();
    // The settings file is read again on each tap. A missing or rejected file gives an empty
    // address, which stops the method below.
    const std::string address = FrontendSettings::forWorld(world()).privacyPage;
    if (address.empty()) {
        engine::Log::warning("MainMenu: no privacy page in config/frontend.json");
        return;
    }
    auto* device = world().service<engine::services::DeviceServices>();
    // A missing device service and a refused address end in the same warning; the short circuit
    // keeps the null service from being called.
    if (!device || !device->openUrl(address))
        engine::Log::warning("MainMenu: the privacy page \"" + address + "\" could not be opened");
}

void MainMenu::Share() { ButtonClickSound(); }

// Hides the popup, it does not show it.
void MainMenu::Notavailablepopup() {
    if (engine::Image* popup = NotAvailablePopup.get()) popup->object().setActive(false);
}

}  // namespace game

using game::MainMenu;
// Registers the scene references and the methods that buttons can call by name. Helpers such as
// openSettings and showCoins are left out because they are called from this class.
VELMORRA_REGISTER(MainMenu) {
    type.field("MainCanvas", &MainMenu::MainCanvas);
    type.field("ExitCanvas", &MainMenu::ExitCanvas);
    type.field("SettingCanvas", &MainMenu::SettingCanvas);
    type.field("dailyreward", &MainMenu::dailyreward);
    type.field("rewardpanl", &MainMenu::rewardpanl);
    type.field("LoadingAfterMenu", &MainMenu::LoadingAfterMenu);
    type.field("ButonClick", &MainMenu::ButonClick);
    type.field("NotAvailablePopup", &MainMenu::NotAvailablePopup);
    type.field("TotalCoins", &MainMenu::TotalCoins);
    type.field("ManageConsent_btn", &MainMenu::ManageConsent_btn);
    type.method("PlayLevel", &MainMenu::PlayLevel);
    type.method("Reset", &MainMenu::Reset);
    type.method("ShowSettingCanvas", &MainMenu::ShowSettingCanvas);
    type.method("OffSetting", &MainMenu::OffSetting);
    type.method("ShowExitCanvas", &MainMenu::ShowExitCanvas);
    type.method("NOExit", &MainMenu::NOExit);
    type.method("YesExit", &MainMenu::YesExit);
    type.method("RateUS", &MainMenu::RateUS);
    type.method("MoreGames", &MainMenu::MoreGames);
    type.method("Privacy", &MainMenu::Privacy);
    type.method("Share", &MainMenu::Share);
    type.method("Notavailablepopup", &MainMenu::Notavailablepopup);
    type.method("ButtonClickSound", &MainMenu::ButtonClickSound);
}
