/*
 * Runs one routine from start that plays "bagenter" on Model after 1 s and hides the book at 2 s.
 * on_obj is touched only when on is set, so otherwise it may stay empty.
 */
#include "game/tasks/family/enterinbag.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"

namespace game {

void enterinbag::onStart() { startRoutine(pack()); }

engine::Routine enterinbag::pack() {
    co_await engine::waitSeconds(1.0f);
    Model->require<engine::Animator>().play("bagenter");
    co_await engine::waitSeconds(1.0f);
    book->setActive(false);
    if (on) on_obj->setActive(true);
}

}  // namespace game

using game::enterinbag;
VELMORRA_REGISTER(enterinbag) {
    VELMORRA_FIELD(Model);
    VELMORRA_FIELD(book);
    VELMORRA_FIELD(on);
    VELMORRA_FIELD(on_obj);
}
