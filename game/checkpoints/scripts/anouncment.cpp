/*
 * Does all its work in one pass at start and undoes none of it, so the cameras, the minimap and
 * the clapping stay as set until other code changes them. Each audience model must carry an
 * animator.
 */
#include "game/checkpoints/scripts/anouncment.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "game/core/GameManager.h"

namespace game {

void anouncment::onStart() {
    Maincamera->setActive(false);
    cheiftalkcamera->setActive(true);
    player->transform().setPosition(pos->transform().position());
    player->transform().setRotation(pos->transform().rotation());
    GameManager::Instance->MiniMap->object().setActive(false);
    for (const auto& model : othermodeles) model->require<engine::Animator>().setBool("clap", true);
    // Comes last, once the player already stands at her new place.
    talkcheckpoint->setActive(true);
}

}  // namespace game

using game::anouncment;
VELMORRA_REGISTER(anouncment) {
    VELMORRA_FIELD(Maincamera);
    VELMORRA_FIELD(cheiftalkcamera);
    VELMORRA_FIELD(othermodeles);
    VELMORRA_FIELD(player);
    VELMORRA_FIELD(pos);
    VELMORRA_FIELD(talkcheckpoint);
}
