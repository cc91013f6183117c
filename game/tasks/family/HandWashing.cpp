/*
 * Offers the action button inside the trigger and runs one timed washing scene when it is pressed.
 * WashHand hides the interface, raises the washing layer and schedules the fade at 3 s and
 * AfterFade at 4 s. AfterFade lowers the layer, settles both item lists, then lights the next
 * marker, completes the level or does both, depending on NextParticle and comp.
 */
#include "game/tasks/family/HandWashing.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsEvents.h"
#include "game/core/LevelCompletion.h"
#include "game/tasks/family/FamilyTaskSupport.h"

namespace game {

namespace {
constexpr float kFadeAfter = 3.0f;
constexpr float kDoneAfter = 4.0f;
constexpr float kGoneAfter = 1.0f;
constexpr int kWashingLayer = 2;
}  // namespace

void HandWashing::onTriggerEnter(const engine::Contact& other) {
    if (other.compareTag("Player") && !m_started) m_offer.offer(*this, ActionButton, &HandWashing::WashHand);
}

void HandWashing::onTriggerExit(const engine::Contact& other) {
    if (other.compareTag("Player")) m_offer.withdraw(ActionButton, OnWithdraw::ClearBindings);
}

void HandWashing::WashHand() {
    // Once: a second press (or a binding left by another task) washes nothing twice.
    if (m_started) return;
    m_started = true;
    // Index 3 is asked for first, so a list of fewer than four entries throws before any item is
    // switched off.
    family::item(OffItems, 3).setActive(false);
    family::item(OffItems, 2).setActive(false);
    // With the collider off and the listeners gone, neither the trigger nor the button can start
    // the task again.
    require<engine::BoxCollider>().setEnabled(false);
    if (ActionButton) ActionButton->OnClick.removeAllListeners();
    // SetPotitions and SetRotations work independently: the place comes from position, the facing
    // from this marker's own transform.
    if (SetPotitions) {
        Player->setActive(false);
        Player->transform().setPosition(position->transform().position());
        Player->setActive(true);
    }
    family::hideButton(ActionButton);
    GM->HideTopButtons();
    if (SetRotations) Player->transform().setRotation(transform().rotation());
    mainModel->require<engine::Animator>().setLayerWeight(kWashingLayer, 1.0f);
    GM->HideGameGUI();
    for (const auto& o : OnItems) o->setActive(true);
    // Must follow the loop, which has just switched this item on too. It is held back until
    // AfterFade, so OnItems needs at least three entries.
    family::item(OnItems, 2).setActive(false);
    require<engine::AudioSource>().playOneShot(ActionSound, 1.0f);
    GM->invoke("ImageFade", kFadeAfter);
    invoke("AfterFade", kDoneAfter);
    family::hideMarkerLook(object());
}

void HandWashing::AfterFade() {
    family::hideButton(ActionButton);
    mainModel->require<engine::Animator>().setLayerWeight(kWashingLayer, 0.0f);
    // Clears the whole list; until now only entries 2 and 3 were hidden, and the others stayed as
    // they were during the washing.
    for (const auto& o : OffItems) o->setActive(false);
    family::item(OnItems, 2).setActive(true);
    GM->ShowTopButtons();
    // Without a next marker the game GUI hidden by WashHand is not brought back here.
    if (NextParticle) {
        NextParticle->setActive(true);
        GM->ShowGameGUI();
    }
    if (comp) completeLevel(*this);
    // One second after AfterFade, so the marker goes about 5 s after the press.
    world().destroy(object(), kGoneAfter);
}

}  // namespace game

using game::HandWashing;
VELMORRA_REGISTER(HandWashing) {
    VELMORRA_FIELD(GM);
    VELMORRA_FIELD(SetRotations);
    VELMORRA_FIELD(SetPotitions);
    VELMORRA_FIELD(position);
    VELMORRA_FIELD(ActionButton);
    VELMORRA_FIELD(Player);
    VELMORRA_FIELD(mainModel);
    VELMORRA_FIELD(NextParticle);
    VELMORRA_FIELD(OnItems);
    VELMORRA_FIELD(OffItems);
    VELMORRA_FIELD(ActionSound);
    VELMORRA_FIELD(comp);
    VELMORRA_METHOD(WashHand);
    VELMORRA_METHOD(AfterFade);
}
