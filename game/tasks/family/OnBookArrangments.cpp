/*
 * Hides the normal interface under a fade and swaps in the game's objects one second later.
 * onStart schedules StartSetup, which applies the two lists; each half can also be called by name.
 */
#include "game/tasks/family/OnBookArrangments.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "game/core/GameManager.h"

namespace game {

namespace {
constexpr float kFadeCover = 1.0f;
}

void OnBookArrangments::onStart() {
    GameManager& gm = *GameManager::Instance;
    gm.ImageFade();
    gm.HideCanvas();
    gm.hideuper();
    invoke("StartSetup", kFadeCover);
}

void OnBookArrangments::StartSetup() {
    EnableStart();
    // Runs second, so an object in both lists ends up inactive.
    DisableStart();
}

void OnBookArrangments::EnableStart() {
    for (const auto& o : EnableSt) o->setActive(true);
}

void OnBookArrangments::DisableStart() {
    for (const auto& o : DisableSt) o->setActive(false);
}

}  // namespace game

using game::OnBookArrangments;
VELMORRA_REGISTER(OnBookArrangments) {
    VELMORRA_FIELD(EnableSt);
    VELMORRA_FIELD(DisableSt);
    VELMORRA_METHOD(StartSetup);
    VELMORRA_METHOD(EnableStart);
    VELMORRA_METHOD(DisableStart);
}
