/*
 * Plays a seated scene between two screen fades as a chain of delayed calls. The button runs
 * WashHand, which leads to usewashroom 1 s later; that seats the player, starts the thinking
 * routine and books AfterFade. AfterFade undoes the seating, lights the next marker or completes
 * the level as configured, and destroys the object 1 s later. m_started lets the chain begin only
 * once.
 */
#include "game/tasks/family/TakingBath.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/settings/SettingsStore.h"
#include "game/core/LevelCompletion.h"
#include "game/tasks/family/FamilyTaskSupport.h"

namespace game {

namespace {
constexpr float kSitAfter = 1.0f;  // the fade's cover is up
constexpr float kGoneAfter = 1.0f;
}  // namespace

void TakingBath::onTriggerEnter(const engine::Contact& other) {
    if (other.compareTag("Player") && !m_started) m_offer.offer(*this, ActionButton, &TakingBath::WashHand);
}

void TakingBath::onTriggerExit(const engine::Contact& other) {
    if (other.compareTag("Player")) m_offer.withdraw(ActionButton, OnWithdraw::ClearBindings);
}

void TakingBath::WashHand() {
    if (m_started) return;
    m_started = true;
    GM->ImageFade();
    if (ActionButton) ActionButton->OnClick.removeAllListeners();
    require<engine::BoxCollider>().setEnabled(false);
    // The delayed methods are named by strings, so a rename must also reach these calls and the
    // registration at the end.
    invoke("usewashroom", kSitAfter);
    family::hideButton(ActionButton);
}

void TakingBath::usewashroom() {
    require<engine::BoxCollider>().setEnabled(false);
    family::item(OffItems, 1).setActive(false);
    family::item(OffItems, 2).setActive(false);
    // The mover stays off while she sits, and AfterFade turns it back on.
    Player->require<engine::CharacterMover>().setEnabled(false);
    // She is switched off around the jump to the new position and on again afterwards; AfterFade
    // moves her the same way.
    if (SetPotitions) {
        Player->setActive(false);
        Player->transform().setPosition(position->transform().position());
        Player->setActive(true);
        family::hideButton(ActionButton);
    }
    GM->HideTopButtons();
    if (SetRotations) Player->transform().setRotation(transform().rotation());
    mainModel->require<engine::Animator>().play("sittingidle");
    GM->HideGameGUI();
    for (const auto& o : OnItems) o->setActive(true);
    // The loop above has just turned this entry on too, so it must go off after the loop. It is
    // kept back for AfterFade, and the list needs at least three entries.
    family::item(OnItems, 2).setActive(false);
    require<engine::AudioSource>().playOneShot(ActionSound, 1.0f);
    GM->invoke("ImageFade", Thinktime);
    // The extra second lets the second fade cover the screen first. With Thinktime 6, the fade
    // starts 6 s after she sits and AfterFade runs at 7 s.
    invoke("AfterFade", Thinktime + 1.0f);
    family::hideMarkerLook(object());
    startRoutine(thinking());
}

engine::Routine TakingBath::thinking() {
    co_await engine::waitSeconds(1.0f);
    sleep->setActive(true);
    co_await engine::waitSeconds(2.0f);
    sleep->setActive(false);
    // This picture comes up 3 s after she sits, so Thinktime has to be above 2 for AfterFade to
    // come later and hide it.
    breakfast->setActive(true);
    co_await engine::waitSeconds(1.0f);
    // This plays the source's own clip, not ActionSound, 4 s after she sits.
    require<engine::AudioSource>().play();
}

void TakingBath::AfterFade() {
    family::hideButton(ActionButton);
    // This turns off the whole list, including entries 1 and 2, which went early. The block near
    // the end that brings those two back must stay after it.
    for (const auto& o : OffItems) o->setActive(false);
    family::item(OnItems, 2).setActive(true);
    GM->ShowTopButtons();
    if (NextParticle) {
        NextParticle->setActive(true);
        // The controls return only when there is a next marker to walk to.
        GM->ShowGameGUI();
    }
    if (posaffade) {
        Player->setActive(false);
        Player->transform().setPosition(posaffade->transform().position());
        Player->transform().setRotation(posaffade->transform().rotation());
        Player->setActive(true);
    }
    Player->require<engine::CharacterMover>().setEnabled(true);
    mainModel->require<engine::Animator>().setBool("sit", false);
    breakfast->setActive(false);
    if (comp) completeLevel(*this);
    // On the newest level the washroom's fixtures come back for the next visit.
    if (GM->ID >= GM->CurrentModeProgress()) {
        // Level 4 with progress 4 gets here; level 3 with progress 4 does not, and its fixtures
        // stay off.
        family::item(OffItems, 1).setActive(true);
        family::item(OffItems, 2).setActive(true);
    }
    world().destroy(object(), kGoneAfter);
}

}  // namespace game

using game::TakingBath;
VELMORRA_REGISTER(TakingBath) {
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
    VELMORRA_FIELD(Thinktime);
    VELMORRA_FIELD(posaffade);
    VELMORRA_FIELD(sleep);
    VELMORRA_FIELD(breakfast);
    VELMORRA_METHOD(WashHand);
    VELMORRA_METHOD(usewashroom);
    VELMORRA_METHOD(AfterFade);
}
