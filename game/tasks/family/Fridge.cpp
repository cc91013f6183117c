/*
 * Holds the animator's "open" flag true while an object tagged "Player" stays in the trigger and
 * clears it on exit; repeated stay calls just set the same value.
 */
#include "game/tasks/family/Fridge.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/physics/PhysicsEvents.h"

namespace game {

void Fridge::onTriggerStay(const engine::Contact& other) {
    if (other.compareTag("Player")) FridgeObj->require<engine::Animator>().setBool("open", true);
}

void Fridge::onTriggerExit(const engine::Contact& other) {
    if (other.compareTag("Player")) FridgeObj->require<engine::Animator>().setBool("open", false);
}

}  // namespace game

using game::Fridge;
VELMORRA_REGISTER(Fridge) { VELMORRA_FIELD(FridgeObj); }
