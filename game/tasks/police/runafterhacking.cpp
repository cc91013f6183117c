/*
 * Hands one character over from patrol to flight in a single pass at start, by flipping components
 * he already carries rather than adding any.
 */
#include "game/tasks/police/runafterhacking.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/kits/MinimapMarker.h"
#include "game/characters/Patrolling_AI_Bot.h"
#include "game/tasks/police/Run.h"

namespace game {

void runafterhacking::onStart() {
    engine::Object& hacker = *Hacker;
    // Lower case: the tag the waypoint switches follow, not the caught thief's "Theif".
    hacker.setTag("theif");
    if (auto* animator = hacker.getComponentInChildren<engine::Animator>(true)) animator->setBool("typing", false);
    // Patrol goes off before the run comes on, so this switch does not itself overlap the two.
    hacker.require<Patrolling_AI_Bot>().setEnabled(false);
    hacker.require<Run>().setEnabled(true);
    hacker.require<engine::MinimapMarker>().setEnabled(true);
}

}  // namespace game

using game::runafterhacking;
VELMORRA_REGISTER(runafterhacking) { VELMORRA_FIELD(Hacker); }
