#include "game/core/suc.h"

#include "engine/core/Object.h"
#include "game/core/GameManager.h"
#include "game/core/TriggerScript.h"

namespace game {

void suc::onStart() { GameManager::Instance->object().getComponent<TriggerScript>()->StayinParking(); }

}  // namespace game

using game::suc;
VELMORRA_REGISTER(suc) {}
