/*
 * At start it enables the prisoner's PlayerFollow and then activates `Next`, whether or not a
 * PlayerFollow was found.
 */
#include "game/characters/OnFollowScript.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "game/characters/CharacterSupport.h"
#include "game/characters/PlayerFollow.h"

namespace game {

void OnFollowScript::onStart() {
    engine::Object* prisoner = Prisoner.get();
    // An unset prisoner and one without a PlayerFollow end in the same warning.
    if (auto* follow = prisoner ? prisoner->getComponent<PlayerFollow>() : nullptr) follow->setEnabled(true);
    else engine::Log::warning(characters::where(*this) + ": no prisoner with a PlayerFollow to set following");
    Next->setActive(true);
}

}  // namespace game

using game::OnFollowScript;
VELMORRA_REGISTER(OnFollowScript) {
    VELMORRA_FIELD(Prisoner);
    VELMORRA_FIELD(Next);
}
