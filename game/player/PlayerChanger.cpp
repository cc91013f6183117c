#include "game/player/PlayerChanger.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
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
    invoke("change", 1.0f);
}

void PlayerChanger::change() {
    GameManager::Instance->ShowCanvas();
    engine::Transform* holder = CurruntPLayer->transform().parent();
    if (!holder) {
        engine::Log::error("PlayerChanger on \"" + object().path() + "\": CurruntPLayer \"" + CurruntPLayer->path() +
                           "\" has no parent carrying PlayerAnimationC");
        return;
    }
    engine::Object& player = holder->object();
    if (auto* animation = player.getComponent<PlayerAnimationC>()) animation->mainModel = nextPlayer;
    else engine::Log::warning("PlayerChanger: \"" + player.path() + "\" has no PlayerAnimationC");
    if (PlayerPosition) {
        player.transform().setPosition(PlayerPosition->transform().position());
        player.transform().setRotation(PlayerPosition->transform().rotation());
    }
    if (CurruntPLayer_need_to_on) {
        CurruntPLayer->transform().setParent(nullptr, true);
        CurruntPLayer->transform().setPosition(curplayer_pos_onstart->transform().position());
    } else {
        CurruntPLayer->setActive(false);
    }
    ItemChange();
    if (ChangeCameraAngle) engine::FollowCamera::Instance->Yaw = Angle;
    if (patrolsetting) {
        auto* bot = Boy->getComponent<Patrolling_AI_Bot>();
        if (bot && !bot->waypoints.empty()) bot->waypoints.front() = nextpoint;
        else engine::Log::warning("PlayerChanger: \"" + Boy->path() + "\" has no Patrolling_AI_Bot with waypoints to change");
    }
    nextPlayer->setActive(true);
    NextCheckPoint->setActive(true);
}

void PlayerChanger::ItemChange() {
    for (const auto& o : OnItems) o->setActive(true);
    for (const auto& o : OffItems) o->setActive(false);
}

}  // namespace game

using game::PlayerChanger;
VELMORRA_REGISTER(PlayerChanger) {
    type.field("CurruntPLayer", &PlayerChanger::CurruntPLayer);
    type.field("CurruntPLayer_need_to_on", &PlayerChanger::CurruntPLayer_need_to_on);
    type.field("curplayer_pos_onstart", &PlayerChanger::curplayer_pos_onstart);
    type.field("nextPlayer", &PlayerChanger::nextPlayer);
    type.field("NextCheckPoint", &PlayerChanger::NextCheckPoint);
    type.field("PlayerPosition", &PlayerChanger::PlayerPosition);
    type.field("ChangeCameraAngle", &PlayerChanger::ChangeCameraAngle);
    type.field("Angle", &PlayerChanger::Angle);
    type.field("OnItems", &PlayerChanger::OnItems);
    type.field("OffItems", &PlayerChanger::OffItems);
    type.field("patrolsetting", &PlayerChanger::patrolsetting);
    type.field("Boy", &PlayerChanger::Boy);
    type.field("nextpoint", &PlayerChanger::nextpoint);
    type.method("change", &PlayerChanger::change);
    type.method("ItemChange", &PlayerChanger::ItemChange);
}
