#include "game/frontend/LoadingBeforeMenu.h"

#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "game/ads/AdManagement.h"

namespace game {

void LoadingBeforeMenu::onStart() { startRoutine(toMenu()); }

engine::Routine LoadingBeforeMenu::toMenu() {
    world().time().setTimeScale(1.0f);
    co_await engine::waitSeconds(kBeforeAppOpenAd);
    // Without an ad manager (no boot scene before this one) there is simply no ad.
    if (AdManagement* ads = AdManagement::instance.get()) ads->ShowAppOpenAd();
    co_await engine::waitSeconds(kAfterAppOpenAd);
    world().loadScene("MainMenu");
}

}  // namespace game

using game::LoadingBeforeMenu;
VELMORRA_REGISTER(LoadingBeforeMenu) {}
