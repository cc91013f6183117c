/*
 * Start only schedules a call by name, and that call enables the animator, which the door object
 * must carry.
 */
#include "game/checkpoints/scripts/anim.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"

namespace game {

namespace {
constexpr float kDoorStartsAfter = 0.5f;
}

void anim::onStart() { invoke("chlo", kDoorStartsAfter); }

void anim::chlo() { jaildoor2->require<engine::Animator>().setEnabled(true); }

}  // namespace game

using game::anim;
VELMORRA_REGISTER(anim) {
    VELMORRA_FIELD(jaildoor2);
    VELMORRA_METHOD(chlo);
}
