/*
 * Moves the player in one routine: the trigger starts the fade, move waits for it to cover the
 * screen, makes every change in one go between its two waits, and then removes the marker.
 * m_moving is never lowered, so a marker serves one move.
 */
#include "game/checkpoints/PositionChange.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/kits/FollowCamera.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/player/PlayerAnimationC.h"

namespace game {

namespace {
// Counted from ImageFade; a shorter wait could show the jump.
constexpr float kFadeCover = 1.0f;
constexpr float kGoneAfter = 0.5f;
}  // namespace

void PositionChange::onTriggerEnter(const engine::Contact& other) {
    // One move: walking in again while it runs must not fade and move her twice.
    if (!other.compareTag("Player") || m_moving) return;
    m_moving = true;
    GameManager::Instance->ImageFade();
    startRoutine(move());
}

engine::Routine PositionChange::move() {
    co_await engine::waitSeconds(kFadeCover);
    GameManager& gm = *GameManager::Instance;
    // She is inactive from here until she stands at the new place, so the item changes and the
    // move happen without her.
    Player->setActive(false);
    // Only fills the text in; ShowFadetext is what makes it visible.
    gm.FadeWalaText->setText(FadetextStatment);
    for (const auto& o : OnItems) o->setActive(true);
    for (const auto& o : OffItems) o->setActive(false);
    Player->transform().setPosition(NewPos->transform().position());
    Player->transform().setRotation(NewPos->transform().rotation());
    Player->setActive(true);
    if (camyaw) gm.MainCamera->object().require<engine::FollowCamera>().Yaw = camera_x_val;
    // Lifts the running ban, and does so after she is active again.
    if (Run) Player->require<PlayerAnimationC>().Not_run = false;
    co_await engine::waitSeconds(kGoneAfter);
    world().destroy(object());
}

void PositionChange::ShowFadetext() { GameManager::Instance->FadeWalaText->object().setActive(true); }

}  // namespace game

using game::PositionChange;
VELMORRA_REGISTER(PositionChange) {
    VELMORRA_FIELD(NewPos);
    VELMORRA_FIELD(Player);
    VELMORRA_FIELD(FadetextStatment);
    VELMORRA_FIELD(OnItems);
    VELMORRA_FIELD(OffItems);
    VELMORRA_FIELD(camyaw);
    VELMORRA_FIELD(camera_x_val);
    VELMORRA_FIELD(Run);
    VELMORRA_METHOD(ShowFadetext);
}
