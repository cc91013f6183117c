/*
 * Asks the world for the removal once, at creation, so later changes to the delay have no effect.
 */
#include "game/checkpoints/scripts/DestroyItSelf.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace game {

void DestroyItSelf::onCreate() { world().destroy(object(), Time); }

}  // namespace game

using game::DestroyItSelf;
VELMORRA_REGISTER(DestroyItSelf) { VELMORRA_FIELD(Time); }
