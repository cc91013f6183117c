/*
 * Ends the level when the object tagged "Player" reaches the line, then halts the opponent by
 * disabling its agent and its Patrol. The collider's enabled flag doubles as the "already crossed"
 * state: it is tested on entry and cleared afterwards, so a later contact does nothing.
 */
#include "game/tasks/family/RaceResult.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsEvents.h"
#include "game/characters/Patrol.h"
#include "game/core/LevelCompletion.h"

namespace game {

void RaceResult::onTriggerEnter(const engine::Contact& other) {
    if (!other.compareTag("Player")) return;
    auto& line = require<engine::BoxCollider>();
    if (!line.enabled()) return;
    // The race's own 9 s end may still come; the level controller completes a level once.
    completeLevel(*this);
    Oppenent->require<engine::NavMeshAgent>().setEnabled(false);
    Oppenent->require<Patrol>().setEnabled(false);
    line.setEnabled(false);
    // An opponent without an animator is still stopped; only the "run" flag is skipped.
    if (auto* animator = Oppenent->getComponentInChildren<engine::Animator>(true)) animator->setBool("run", false);
}

}  // namespace game

using game::RaceResult;
VELMORRA_REGISTER(RaceResult) {
    VELMORRA_FIELD(GM);
    VELMORRA_FIELD(Oppenent);
}
