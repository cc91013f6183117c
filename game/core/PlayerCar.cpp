/*
 * Thin wrappers that keep callers free of the vehicle kit's header; the controller is looked up on
 * the given object at each call.
 */
#include "game/core/PlayerCar.h"

#include "engine/core/Object.h"
#include "engine/kits/PlayerCarController.h"

namespace game {

void setCarThrottle(engine::Object& car, float throttle) {
    if (auto* controller = car.getComponent<engine::PlayerCarController>()) controller->forceThrottle(throttle);
}

void disableCarController(engine::Object& car) {
    if (auto* controller = car.getComponent<engine::PlayerCarController>()) controller->setEnabled(false);
}

}  // namespace game
