/*
 * Swaps one particular walker for its seated model on contact; whatever else enters is ignored.
 */
#include "game/characters/sit_bots.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsEvents.h"

namespace game {

void sit_bots::onTriggerEnter(const engine::Contact& other) {
    engine::Object* walker = other.object.get();
    // The null test must come first, since the name comparison reads the walker. The bare name is
    // this seat's own field.
    if (!walker || !other.compareTag("AI_Bot") || walker->name() != name) return;
    walker->setActive(false);
    sit_model->setActive(true);
}

}  // namespace game

using game::sit_bots;
VELMORRA_REGISTER(sit_bots) {
    VELMORRA_FIELD(sit_model);
    VELMORRA_FIELD(name);
}
