/*
 * Ends the level when the player reaches a parking marker. A marker passes the call to the copy on
 * the level controller's object, and that copy's flag lets the success camera and the timed steps
 * start only once.
 */
#include "game/core/TriggerScript.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/scene3d/ParticleSystem.h"
#include "game/core/GameManager.h"

namespace game {

void TriggerScript::onStart() { GM = world().findComponent<GameManager>(); }

void TriggerScript::StayinParking() {
    // The level controller's copy does the work, whichever copy was reached.
    GameManager& gm = GM ? *GM : *GameManager::Instance;
    TriggerScript* entry = gm.object().getComponent<TriggerScript>();
    // The test against `this` stops the hand-over at the controller's own copy. A marker also
    // carries on here itself when the controller has no copy.
    if (entry && entry != this) {
        entry->StayinParking();
        return;
    }
    if (entered) {
        engine::Log::debug("the level is already ending");
        return;
    }
    entered = true;
    if (auto* source = gm.object().getComponent<engine::AudioSource>()) source->setEnabled(false);
    gm.OnSuccessCam();
    gm.invoke("LevelComplete", 2.0f);
    gm.invoke("OffSuccessCam", 5.0f);
    gm.invoke("ShowSuccessBox", 4.0f);
}

void TriggerScript::onTriggerEnter(const engine::Contact& other) {
    if (!other.compareTag("Player")) return;
    StayinParking();
    // These steps run on each entry by the player, even when the level is already ending.
    GM->HideGameGUI();
    GM->DrivingCanvas->setEnabled(false);
    if (auto* particles = object().getComponent<engine::ParticleSystem>()) particles->stop();
}

}  // namespace game

using game::TriggerScript;
VELMORRA_REGISTER(TriggerScript) { VELMORRA_METHOD(StayinParking); }
