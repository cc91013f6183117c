/*
 * While a player exists, each frame passes the creature's own settings to the shared
 * chase-and-strike routine, which does the work. Once she is gone the creature is put to rest
 * instead. A Player that was never set leaves it as it is, with neither call made.
 */
#include "game/characters/PlayerFind.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "game/characters/ChaseAndStrike.h"

namespace game {

void PlayerFind::onStart() { characters::raiseDetectDistance(DetectDistance, MaxDist); }

void PlayerFind::onUpdate() {
    engine::Object* player = Player.get();
    if (!player) {
        // The player is gone (she fell): the creature stops rather than running on the spot.
        if (Player.everSet()) characters::restWithoutPlayer(*this, mainModel, true, m_rested);
        return;
    }
    // Cleared on each frame that has a player, so the flag handed to restWithoutPlayer starts out
    // false if she is lost later.
    m_rested = false;
    characters::chaseAndStrike(*this, {*player, mainModel, DetectDistance, MoveSpeed, MinDist, AnimSpped, timer},
                               m_missingParts);
}

}  // namespace game

using game::PlayerFind;
VELMORRA_REGISTER(PlayerFind) {
    VELMORRA_FIELD(Player);
    VELMORRA_FIELD(mainModel);
    VELMORRA_FIELD(DetectDistance);
    VELMORRA_FIELD(MoveSpeed);
    VELMORRA_FIELD(MaxDist);
    VELMORRA_FIELD(MinDist);
    VELMORRA_FIELD(timer);
    VELMORRA_FIELD(AnimSpped);
}
