/*
 * Waits 5 s from start in a routine, then sets "slip" once on the object's own Animator, which
 * must exist by then.
 */
#include "game/tasks/family/SlipTrueScrip.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"

namespace game {

void SlipTrueScrip::onStart() { startRoutine(slipLater()); }

engine::Routine SlipTrueScrip::slipLater() {
    co_await engine::waitSeconds(5.0f);
    require<engine::Animator>().setBool("slip", true);
}

}  // namespace game

using game::SlipTrueScrip;
VELMORRA_REGISTER(SlipTrueScrip) {}
