/*
 * Publishes the boot scene's screens through Instance and starts the boot flow. onCreate sets
 * Instance, and onStart then either passes control to the ad manager or shows the splash itself.
 * The screen methods skip a reference that is unset or whose object is gone.
 */
#include "game/ads/GameLoad.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "game/ads/AdManagement.h"

namespace game {

engine::Ref<GameLoad> GameLoad::Instance;

void GameLoad::onCreate() { Instance = this; }

void GameLoad::onStart() {
    // Set ahead of the branch, so the boot runs at normal speed with or without an ad manager.
    world().time().setTimeScale(1.0f);
    if (AdManagement* ads = AdManagement::instance.get()) {
        ads->CheckGameStatus();
        return;
    }
    // A boot scene without an ad manager still has to reach the menu.
    engine::Log::warning("GameLoad: no AdManagement in this run; showing the splash without ads");
    ShowSplashLoading();
}

void GameLoad::ShowConsentLoading() {
    if (engine::Object* screen = ConsentLoadingScreen.get()) screen->setActive(true);
}

// This does not hide the consent screen; HideConsentLoading is a separate step for the caller.
void GameLoad::ShowSplashLoading() {
    if (engine::Object* screen = SplashLoadingScreen.get()) screen->setActive(true);
}

void GameLoad::HideConsentLoading() {
    if (engine::Object* screen = ConsentLoadingScreen.get()) screen->setActive(false);
}

}  // namespace game

using game::GameLoad;
VELMORRA_REGISTER(GameLoad) {
    type.field("ConsentLoadingScreen", &GameLoad::ConsentLoadingScreen);
    type.field("SplashLoadingScreen", &GameLoad::SplashLoadingScreen);
    type.method("ShowConsentLoading", &GameLoad::ShowConsentLoading);
    type.method("ShowSplashLoading", &GameLoad::ShowSplashLoading);
    type.method("HideConsentLoading", &GameLoad::HideConsentLoading);
}
