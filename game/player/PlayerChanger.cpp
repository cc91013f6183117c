/*
 * onStart fades the image, hides the canvas and queues change(), which does the whole swap in one
 * go a second later. The player is the parent of CurruntPLayer: it carries PlayerAnimationC and
 * stays, while the models below it are exchanged. References other than PlayerPosition are used
 * unchecked wherever their step runs.
 */
#include "game/player/PlayerChanger.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/kits/FollowCamera.h"
#include "game/characters/Patrolling_AI_Bot.h"
#include "game/core/GameManager.h"
#include "game/player/PlayerAnimationC.h"

namespace game {

void PlayerChanger::onStart() {
    GameManager& gm = *GameManager::Instance;
    gm.ImageFade();
    gm.HideCanvas();
    // The method is named by a string, so renaming change() means changing this and its
    // registration too.
    invoke("change", 1.0f);
}

void PlayerChanger::change() {
    // Comes before the parent check, so the canvas returns even when the swap is given up.
    GameManager::Instance->ShowCanvas();
    // Read before the old model is detached below, after which the player could no longer be found
    // through it.
    engine::Transform* holder = CurruntPLayer->transform().parent();
    if (!holder) {
        engine::Log::error("PlayerChanger on \"" + object().path() + "\": CurruntPLayer \"" + CurruntPLayer->path() +
                           "\" has no parent carrying PlayerAnimationC");
        return;
    }
    engine::Object& player = holder->object();
    if (auto* animation = player.getComponent<PlayerAnimationC>()) animation->mainModel = nextPlayer;
    else engine::Log::warning("PlayerChanger: \"" + player.path() + "\" has no PlayerAnimationC");
    // The old model is still a child here and moves along with the player; if it is to stay, it
    // gets its own place further down.
    if (PlayerPosition) {
        player.transform().setPosition(PlayerPosition->transform().position());
        player.transform().setRotation(PlayerPosition->transform().rotation());
    }
    if (CurruntPLayer_need_to_on) {
        // Detached so that it no longer follows the player's movement.
        CurruntPLayer->transform().setParent(nullptr, true);
        CurruntPLayer->transform().setPosition(curplayer_pos_onstart->transform().position());
    } else {
        CurruntPLayer->setActive(false);
    }
    ItemChange();
    if (ChangeCameraAngle) engine::FollowCamera::Instance->Yaw = Angle;
    if (patrolsetting) {
        auto* bot = Boy->getComponent<Patrolling_AI_Bot>();
        // Only the first waypoint is replaced; the rest of the route stays as it was.
        if (bot && !bot->waypoints.empty()) bot->waypoints.front() = nextpoint;
        else engine::Log::warning("PlayerChanger: \"" + Boy->path() + "\" has no Patrolling_AI_Bot with waypoints to change");
    }
    // Switched on after ItemChange, so these two end up active even if OffItems lists them.
    nextPlayer->setActive(true);
    NextCheckPoint->setActive(true);
}

// An object in both lists ends up off, because OffItems is handled last.
void PlayerChanger::ItemChange() {
    for (const auto& o : OnItems) o->setActive(true);
    for (const auto& o : OffItems) o->setActive(false);
}

}  // namespace game

using game::PlayerChanger;
VELMORRA_REGISTER(PlayerChanger) {
    VELMORRA_FIELD(CurruntPLayer);
    VELMORRA_FIELD(CurruntPLayer_need_to_on);
    VELMORRA_FIELD(curplayer_pos_onstart);
    VELMORRA_FIELD(nextPlayer);
    VELMORRA_FIELD(NextCheckPoint);
    VELMORRA_FIELD(PlayerPosition);
    VELMORRA_FIELD(ChangeCameraAngle);
    VELMORRA_FIELD(Angle);
    VELMORRA_FIELD(OnItems);
    VELMORRA_FIELD(OffItems);
    VELMORRA_FIELD(patrolsetting);
    VELMORRA_FIELD(Boy);
    VELMORRA_FIELD(nextpoint);
    VELMORRA_METHOD(change);
    VELMORRA_METHOD(ItemChange);
}
