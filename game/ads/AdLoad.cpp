#include "game/ads/AdLoad.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/services/ServiceCallback.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/ads/timers/TimersManager.h"

namespace game {

engine::Ref<AdLoad> AdLoad::_instance;

void AdLoad::onCreate() {
    if (AdLoad* older = _instance.get(); older && older != this) {
        // The newest panel wins: the older one leaves with its running panels.
        world().destroy(older->object());
    }
    _instance = this;
    world().keepAcrossLoads(object());
    Initialize();
}

void AdLoad::Initialize() {
    // A panel without its overlay or filler still times and completes; say so once instead of every frame.
    if (!loadingCanvas) engine::Log::warning("AdLoad on \"" + object().path() + "\": loadingCanvas is not set");
    if (!loadingFiller) engine::Log::warning("AdLoad on \"" + object().path() + "\": loadingFiller is not set");
    setOverlayActive(false);
}

void AdLoad::setOverlayActive(bool active) {
    if (engine::Canvas* canvas = loadingCanvas.get()) canvas->object().setActive(active);
}

void AdLoad::ShowPanel(std::function<void()> onComplete) {
    setOverlayActive(true);
    engine::services::Callback<> completion(std::move(onComplete));
    completion.adoptOwner(world());
    engine::Ref<AdLoad> self(this);
    const float total = timeBeforeLoad + LoadingTime + timeafterLoad;
    auto timer = std::make_shared<Timer>(total, [self, completion] {
        AdLoad* panel = self.get();
        if (!panel) return;
        // The caller's completion runs behind its own error boundary, so a
        // failing one still lets the overlay close.
        completion.run(panel->world(), "AdLoad.onComplete");
        panel->setOverlayActive(false);
        if (engine::Image* filler = panel->loadingFiller.get()) filler->setFillAmount(0.0f);
    });
    timer->AddCallback(timeBeforeLoad, [self] {
        if (AdLoad* panel = self.get()) panel->StartFiller();
    });
    TimersManager::Add(timer->SetOwner(&object()));
}

void AdLoad::StartFiller() {
    engine::Ref<AdLoad> self(this);
    auto timer = std::make_shared<Timer>(LoadingTime, nullptr);
    timer->AddOnUpdateAction([self](float passedTime) {
        if (AdLoad* panel = self.get()) panel->SetFiller(passedTime);
    });
    TimersManager::Add(timer->SetOwner(&object()));
}

void AdLoad::SetFiller(float passedTime) {
    engine::Image* filler = loadingFiller.get();
    if (!filler) return;
    // A zero loading time fills at once instead of dividing by zero.
    filler->setFillAmount(LoadingTime > 0.0f ? passedTime / LoadingTime : 1.0f);
}

}  // namespace game

using game::AdLoad;
VELMORRA_REGISTER(AdLoad) {
    type.field("timeBeforeLoad", &AdLoad::timeBeforeLoad);
    type.field("LoadingTime", &AdLoad::LoadingTime);
    type.field("timeafterLoad", &AdLoad::timeafterLoad);
    type.field("loadingCanvas", &AdLoad::loadingCanvas);
    type.field("loadingFiller", &AdLoad::loadingFiller);
    type.method("ShowPanel", static_cast<void (AdLoad::*)()>(&AdLoad::ShowPanel));
    type.method("StartFiller", &AdLoad::StartFiller);
}
