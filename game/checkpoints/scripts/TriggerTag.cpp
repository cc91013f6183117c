/*
 * Filters entries by tag and deactivates the entering object rather than destroying it, so it can
 * be switched on again.
 */
#include "game/checkpoints/scripts/TriggerTag.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/physics/PhysicsEvents.h"

namespace game {

void TriggerTag::onTriggerEnter(const engine::Contact& other) {
    if (other.compareTag("pagal")) other.object->setActive(false);
}

}  // namespace game

using game::TriggerTag;
VELMORRA_REGISTER(TriggerTag) {}
