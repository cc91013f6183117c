/*
 * Waits in a routine begun at start, then switches off both the object and this component.
 */
#include "game/checkpoints/scripts/OffItself.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"

namespace game {

void OffItself::onStart() { startRoutine(switchOff()); }

engine::Routine OffItself::switchOff() {
    co_await engine::waitSeconds(time);
    object().setActive(false);
    // With the component disabled too, switching the object on again does not by itself re-enable
    // it.
    setEnabled(false);
}

}  // namespace game

using game::OffItself;
VELMORRA_REGISTER(OffItself) { VELMORRA_FIELD(time); }
