/*
 * A contact in the trigger swaps the passengers through their active flags alone; nothing is
 * created or moved. The call repeats while the contact lasts, which is harmless because each pass
 * sets the same fixed values.
 */
#include "game/characters/Idle2Walk.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "game/characters/CharacterSupport.h"

namespace game {

void Idle2Walk::onTriggerStay(const engine::Contact&) { WalkPlayers(); }

void Idle2Walk::WalkPlayers() {
    // Entry i of each list is the same passenger; an entry without a partner is left alone.
    if (IdlePassangers.size() != WalkPassangers.size() && !m_warnedLengths) {
        // Not lowered again, so repeated contacts give a single warning.
        m_warnedLengths = true;
        engine::Log::warning(characters::where(*this) + ": " + std::to_string(IdlePassangers.size()) +
                             " idle passengers but " + std::to_string(WalkPassangers.size()) +
                             " walking ones; only the pairs are swapped");
    }
    // With 3 idle and 2 walking entries, the third idle passenger stays as it is.
    const std::size_t pairs = std::min(IdlePassangers.size(), WalkPassangers.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        // Each half is checked separately, so a destroyed idle passenger does not keep its walking
        // partner from appearing.
        if (engine::Object* idle = IdlePassangers[i].get()) idle->setActive(false);
        if (engine::Object* walking = WalkPassangers[i].get()) walking->setActive(true);
    }
}

}  // namespace game

using game::Idle2Walk;
VELMORRA_REGISTER(Idle2Walk) {
    VELMORRA_FIELD(IdlePassangers);
    VELMORRA_FIELD(WalkPassangers);
    VELMORRA_METHOD(WalkPlayers);
}
