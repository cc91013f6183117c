/*
 * Stages a short ceremony with delayed calls and a per-frame glide. onStart raises the fade,
 * attaches the award to the hand and records its starting pose. One second later changepos moves
 * the player and sets Startlerp, which lets onUpdate carry the award to the hand. From the start,
 * changepos runs at 1 s, anim at 2 s and success at 3 s.
 */
#include "game/tasks/family/getaward.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/core/LevelCompletion.h"
#include "game/player/PlayerAnimationC.h"

namespace game {

namespace {

constexpr float kAfterFade = 1.0f;

// A quaternion and its negative are the same rotation, so flipping one when the dot product is
// negative takes the shorter way round. The blend is then scaled back to unit length; the fallback
// to the first rotation avoids dividing by nearly zero.
glm::quat blendRotations(glm::quat from, glm::quat to, float t) {
    if (glm::dot(from, to) < 0.0f) to = -to;
    const glm::quat blended = from * (1.0f - t) + to * t;
    const float length = glm::length(blended);
    return length > 1e-6f ? blended / length : from;
}

}  // namespace

void getaward::onStart() {
    GameManager::Instance->FadeImageOn();
    invoke("changepos", kAfterFade);
    Item = awardontable;
    Endp = awardinhand;
    // The starting pose is read after this call, so the reparenting has to leave the award in its
    // place in the world.
    world().reparent(*Item, Endp.get(), true);
    // The glide starts where the award lies; without NeedLerp it starts there too rather than at the
    // world's origin.
    Startp = Item->transform().position();
    StartR = Item->transform().rotation();
}

void getaward::changepos() {
    player->transform().setPosition(pos->transform().position());
    player->transform().setRotation(pos->transform().rotation());
    world().reparent(*awardontable, awardinhand.get(), true);
    // Set only after she stands at her spot, so the glide does not head for the hand's old place.
    Startlerp = true;
    GameManager& gm = *GameManager::Instance;
    gm.PickSound(1.0f);
    gm.FadeImageFalse();
    invoke("anim", 1.0f);
    invoke("success", 2.0f);
}

void getaward::anim() {
    player->require<PlayerAnimationC>().mainModel->require<engine::Animator>().play("fasttray");
}

void getaward::success() {
    // The talk camera goes off before the level is reported complete.
    cheiftalkcamera->setActive(false);
    completeLevel(*this);
}

void getaward::onUpdate() {
    if (!Startlerp || TimePassed >= TotalTime) return;
    TimePassed += world().time().deltaTime();
    // With TotalTime 2, 0.5 s gives t = 0.25. A last frame that overshoots to 2.03 s is held at 1,
    // so the award lands exactly on the hand.
    const float t = TotalTime > 0.0f ? std::min(TimePassed / TotalTime, 1.0f) : 1.0f;
    // Read anew each frame, so the glide follows a hand that moves with her animation.
    const engine::Transform& end = Endp->transform();
    Item->transform().setPosition(Startp + (end.position() - Startp) * t);
    Item->transform().setRotation(blendRotations(StartR, end.rotation(), t));
}

}  // namespace game

using game::getaward;
VELMORRA_REGISTER(getaward) {
    VELMORRA_FIELD(cheiftalkcamera);
    VELMORRA_FIELD(player);
    VELMORRA_FIELD(pos);
    VELMORRA_FIELD(awardontable);
    VELMORRA_FIELD(awardinhand);
    VELMORRA_FIELD(NeedLerp);
    VELMORRA_FIELD(Startlerp);
    VELMORRA_FIELD(Item);
    VELMORRA_FIELD(Startp);
    VELMORRA_FIELD(Endp);
    VELMORRA_FIELD(StartR);
    VELMORRA_FIELD(TotalTime);
    VELMORRA_FIELD(TimePassed);
    VELMORRA_METHOD(changepos);
    VELMORRA_METHOD(anim);
    VELMORRA_METHOD(success);
}
