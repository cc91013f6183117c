#include "game/checkpoints/scripts/ontriigeron.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/settings/SettingsStore.h"

namespace game {

void ontriigeron::onTriggerEnter(const engine::Contact& other) {
    // Once: the object is on its way out, and a second entry in the same step must not run again.
    if (!other.compareTag("Player") || isDestroyed()) return;
    world().settings().setInt("spr", 1);
    item->setActive(true);
    world().destroy(object());
}

}  // namespace game

using game::ontriigeron;
VELMORRA_REGISTER(ontriigeron) { VELMORRA_FIELD(item); }
