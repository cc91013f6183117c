/*
 * The player's entry starts the level end on the game manager and leaves two timers running, one
 * here for the cover image and one on the manager.
 */
#include "game/core/FadeSuccess.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/physics/PhysicsEvents.h"
#include "game/core/GameManager.h"

namespace game {

void FadeSuccess::onTriggerEnter(const engine::Contact& other) {
    if (!other.compareTag("Player")) return;
    invoke("OnFadeImage", 2.0f);
    GM->OnSuccessCam();
    GM->LevelComplete();
    // Runs on the manager by its registered name, so the delay is the manager's and not this
    // volume's.
    GM->invoke("ShowSuccessBox", 4.0f);
}

void FadeSuccess::OnFadeImage() { FadeSuccessImage->object().setActive(true); }

}  // namespace game

using game::FadeSuccess;
VELMORRA_REGISTER(FadeSuccess) {
    VELMORRA_FIELD(GM);
    VELMORRA_FIELD(FadeSuccessImage);
    VELMORRA_METHOD(OnFadeImage);
}
