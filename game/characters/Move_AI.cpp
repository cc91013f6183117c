/*
 * Switches on parts the characters already carry, their CharacterMover and Patrol, and sets their
 * animator flags to match. Seated characters first leave "sit", are then set off and start to run;
 * the standing one needs only the last two steps. The walking itself is left to each character's
 * Patrol.
 */
#include "game/characters/Move_AI.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterMover.h"
#include "game/characters/CharacterSupport.h"
#include "game/characters/Patrol.h"

namespace game {

namespace {
// Switches on a character's mover and walker; a part that is missing is a warning, the rest still go.
engine::Animator* setOff(const engine::Component& owner, engine::Object& character) {
    if (auto* mover = character.getComponent<engine::CharacterMover>()) mover->setEnabled(true);
    else engine::Log::warning(characters::where(owner) + ": \"" + character.path() + "\" has no CharacterMover");
    if (auto* patrol = character.getComponent<Patrol>()) patrol->setEnabled(true);
    else engine::Log::warning(characters::where(owner) + ": \"" + character.path() + "\" has no Patrol; it cannot run off");
    engine::Animator* animator = characters::animatorOf(character);
    if (!animator) engine::Log::warning(characters::where(owner) + ": \"" + character.path() + "\" has no Animator");
    // Handed back so the caller can set flags without another search; it may be null.
    return animator;
}
}  // namespace

void Move_AI::onStart() { Letsgo(); }

// Also registered as a method; a second call sets the same flags and enables the same parts,
// though warnings are written again.
void Move_AI::Letsgo() {
    for (const engine::ObjectRef& ref : Sitting_Ai) {
        engine::Object* sitter = ref.get();
        if (!sitter) {
            engine::Log::warning(characters::where(*this) + ": a seated character is unset or was destroyed");
            continue;
        }
        // Looked up before setOff because "sit" has to go down first. A missing animator is passed
        // over quietly here, since setOff warns about it.
        engine::Animator* animator = characters::animatorOf(*sitter);
        if (animator) animator->setBool("sit", false);
        setOff(*this, *sitter);
        if (animator) {
            animator->setBool("run", true);
            animator->setBool("talking", false);
        }
    }
    // An unset standing character is skipped without a warning, unlike an unset entry in the
    // seated list.
    if (engine::Object* standing = Standing_Ai.get()) {
        if (engine::Animator* animator = setOff(*this, *standing)) animator->setBool("run", true);
    }
}

}  // namespace game

using game::Move_AI;
VELMORRA_REGISTER(Move_AI) {
    VELMORRA_FIELD(Sitting_Ai);
    VELMORRA_FIELD(Standing_Ai);
    VELMORRA_METHOD(Letsgo);
}
