/*
 * Raises the animator's "move" flag at start and lowers it through a delayed call by name, so the
 * door object must carry an animator at both moments.
 */
#include "game/checkpoints/scripts/onbool.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"

namespace game {

namespace {
constexpr float kMovesFor = 5.0f;
}

void onbool::onStart() {
    Door->require<engine::Animator>().setBool("move", true);
    invoke("stop", kMovesFor);
}

void onbool::stop() { Door->require<engine::Animator>().setBool("move", false); }

}  // namespace game

using game::onbool;
VELMORRA_REGISTER(onbool) {
    VELMORRA_FIELD(Door);
    VELMORRA_METHOD(stop);
}
