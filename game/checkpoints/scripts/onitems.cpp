/*
 * Does its one step at start and never switches the item back.
 */
#include "game/checkpoints/scripts/onitems.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"

namespace game {

void onitems::onStart() { item->setActive(true); }

}  // namespace game

using game::onitems;
VELMORRA_REGISTER(onitems) { VELMORRA_FIELD(item); }
