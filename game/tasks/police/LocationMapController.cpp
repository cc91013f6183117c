#include "game/tasks/police/LocationMapController.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"

namespace game {

namespace {
constexpr float kMapShownSeconds = 9.0f;
}

void LocationMapController::onStart() {
    MapPanel->object().setActive(true);
    MapPanel->object().require<engine::Animator>().setEnabled(true);
    GameManager::Instance->HideCanvas();
    startRoutine(LocatorFun());
}

engine::Routine LocationMapController::LocatorFun() {
    co_await engine::waitSeconds(kMapShownSeconds);
    GameManager::Instance->ShowCanvas();
    // The map goes with the controls' return; left up, it would cover them for the rest of the level.
    MapPanel->object().setActive(false);
    object().setActive(false);
}

}  // namespace game

using game::LocationMapController;
VELMORRA_REGISTER(LocationMapController) { VELMORRA_FIELD(MapPanel); }
