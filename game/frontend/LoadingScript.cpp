#include "game/frontend/LoadingScript.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "game/ads/AdManagement.h"

namespace game {

namespace {
constexpr float kBannerLead = 0.5f;
// Past this the bar shows full: the last stretch of a load is the swap of
// scenes, which the bar would never be seen to reach.
constexpr float kFullFrom = 0.9f;
const char* const kGameplayScene = "MainScene";
}  // namespace

void LoadingScript::onStart() { startRoutine(load()); }

engine::Routine LoadingScript::load() {
    // Without an ad manager (a scene run on its own, or no network at boot)
    // the ad calls are skipped and the load goes on as usual.
    if (AdManagement* ads = AdManagement::instance.get()) ads->ShowLoadingBanner();
    co_await engine::waitSeconds(kBannerLead);
    if (sceneToLoad == kGameplayScene)
        if (AdManagement* ads = AdManagement::instance.get()) ads->ShowInterstitialLoading();

    auto operation = world().loadSceneAsync(sceneToLoad);
    if (!operation) co_return;  // refused: the world logged why
    for (;;) {
        if (operation->failed()) {
            // Broken scene files, or another load took over; either way this bar is done.
            engine::Log::error("LoadingScript on \"" + object().path() + "\": \"" + sceneToLoad + "\" did not load");
            co_return;
        }
        if (operation->isDone()) {
            world().destroy(*loadingObj);
            co_return;
        }
        showProgress(operation->progress());
        co_await engine::nextFrame();
    }
}

void LoadingScript::showProgress(float progress) {
    engine::Object* filler = loadingFiller.get();
    auto* bar = filler ? filler->getComponent<engine::Image>() : nullptr;
    if (!bar) return;
    bar->setFillAmount(progress);
    if (bar->fillAmount() >= kFullFrom) bar->setFillAmount(1.0f);
}

void LoadingScript::onDestroy() {
    if (AdManagement* ads = AdManagement::instance.get()) ads->HideLoadingBanner();
}

}  // namespace game

using game::LoadingScript;
VELMORRA_REGISTER(LoadingScript) {
    type.field("loadingObj", &LoadingScript::loadingObj);
    type.field("loadingFiller", &LoadingScript::loadingFiller);
    type.field("sceneToLoad", &LoadingScript::sceneToLoad);
}
