/*
 * Calls the shared level completion from its start callback, nothing else.
 */
#include "game/core/suc.h"

#include "engine/core/Registration.h"
#include "game/core/LevelCompletion.h"

namespace game {

void suc::onStart() { completeLevel(*this); }

}  // namespace game

using game::suc;
VELMORRA_REGISTER(suc) {}
