/*
 * Handles the car reaching a tagged marker, as one trigger callback with two endings. Both raise
 * the fade image, freeze the car, hide the game's controls, put her on foot and point the minimap
 * at her; the tag then decides between finishing the level and opening the next leg. The fade is
 * lifted by a delayed call on the level controller.
 */
#include "game/vehicles/Carrigger.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/kits/MinimapController.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "game/core/GameManager.h"
#include "game/core/LevelCompletion.h"
#include "game/vehicles/CarInteraction.h"

namespace game {

namespace {
void stopParticles(engine::Object& marker) {
    if (auto* particles = marker.getComponent<engine::ParticleSystem>()) particles->stop();
}
}  // namespace

GameManager& Carrigger::controller() const { return GM ? *GM : *GameManager::Instance; }

void Carrigger::stopCar() const {
    if (auto* body = object().getComponent<engine::Rigidbody>())
        body->setConstraints(engine::RigidbodyConstraints::FreezeAll);
}

void Carrigger::letPlayerOut(GameManager& gm) const {
    // She steps out beside the car at the marker, not back where she got in.
    if (auto* interaction = gm.object().getComponent<CarInteraction>()) interaction->putPlayerBesideCar();
    // Activated after the move, so she does not show at her old place first; putPlayerBesideCar
    // itself only moves her.
    gm.Player->setActive(true);
}

void Carrigger::onTriggerEnter(const engine::Contact& other) {
    const bool levelEnd = other.compareTag("Parti1");
    if (!levelEnd && !other.compareTag("Parti2")) return;
    GameManager& gm = controller();
    engine::Object& marker = *other.object;
    gm.FadeImage->object().setActive(true);
    if (levelEnd) {
        stopParticles(marker);
        stopCar();
        gm.HideGameGUI();
        letPlayerOut(gm);
    } else {
        if (NextParticle) NextParticle->setActive(true);
        stopParticles(marker);
        stopCar();
        gm.HideGameGUI();
        letPlayerOut(gm);
        // Set after HideGameGUI, so these two end up on whatever it switches off.
        gm.Joystick->setActive(true);
        gm.TrackPad->setActive(true);
    }
    if (auto* minimap = gm.MiniMap->object().getComponent<engine::MinimapController>()) minimap->setTarget(gm.Player);
    gm.invoke("FadeImageFalse", 1.0f);
    // The marker is destroyed last because stopParticles still needs it above; once gone it cannot
    // trigger again.
    if (levelEnd) completeLevel(*this);
    else world().destroy(marker);
}

}  // namespace game

using game::Carrigger;
VELMORRA_REGISTER(Carrigger) {
    VELMORRA_FIELD(GM);
    VELMORRA_FIELD(NextParticle);
}
