#include "game/core/suc.h"

#include "game/core/LevelCompletion.h"

namespace game {

void suc::onStart() { completeLevel(*this); }

}  // namespace game

using game::suc;
VELMORRA_REGISTER(suc) {}
