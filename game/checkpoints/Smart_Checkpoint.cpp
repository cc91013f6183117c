/*
 * Runs a checkpoint task that either shows a still camera shot under a fade or just plays an
 * animation and passes on. CheckPointTask, reached by the offered button or directly when no offer
 * can be made, queues the later steps by name and starts the routines. checkpoint_status is where
 * the routes meet: it wakes the next marker or completes the level. Player is filled in on entry,
 * and the steps that animate or move her depend on it.
 */
#include "game/checkpoints/Smart_Checkpoint.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/Rigidbody.h"
#include "engine/settings/SettingsStore.h"
#include "game/core/GameManager.h"
#include "game/core/LevelCompletion.h"
#include "game/core/PlayerCar.h"
#include "game/player/PlayerAnimationC.h"

namespace game {

// Set in onStart, so with several of these markers it refers to the one that started last.
engine::Ref<Smart_Checkpoint> Smart_Checkpoint::Instance;

namespace {
void setAll(const std::vector<engine::ObjectRef>& objects, bool active) {
    for (const auto& o : objects) o->setActive(active);
}
}  // namespace

void Smart_Checkpoint::onStart() { Instance = this; }

void Smart_Checkpoint::onTriggerEnter(const engine::Contact& other) {
    if (!other.compareTag("Player")) return;
    Player = other.object;
    if (!m_offer.offer(*this, ActionButton, &Smart_Checkpoint::CheckPointTask)) CheckPointTask();
}

void Smart_Checkpoint::onTriggerExit(const engine::Contact& other) {
    if (other.compareTag("Player")) m_offer.withdraw(ActionButton, OnWithdraw::Unbind);
}

// Switched off or removed while offering the shared action button: no exit comes, so the offer goes now.
void Smart_Checkpoint::onDisable() {
    if (m_offer.bindings() > 0) m_offer.withdraw(ActionButton, OnWithdraw::Unbind);
}

// Goes through Player, so it may only be used once she has entered or the scene has set the
// reference.
engine::Animator& Smart_Checkpoint::modelAnimator() const {
    return Player.require<PlayerAnimationC>().mainModel.require<engine::Animator>();
}

// Plays from the level controller's source rather than the marker's, so the sound does not depend
// on the marker staying. Without a source it is silent.
void Smart_Checkpoint::playOnController(const engine::AudioClipAsset& oneShot) const {
    if (auto* source = GameManager::Instance->object().getComponent<engine::AudioSource>())
        source->playOneShot(oneShot, 1.0f);
}

void Smart_Checkpoint::CheckPointTask() {
    // A timed end that comes on top of whatever the branches below queue.
    if (endontime) {
        invoke("camerachange", endtime);
        invoke("checkpoint_status", endtime);
    }
    // A stored "sounds" value of 0 lets the clip play. Clearing the flag keeps a second press from
    // queuing it again.
    if (sound && world().settings().getInt("sounds") == 0) {
        sound = false;
        invoke("audio", stime);
    }
    if (Canvas) Canvas->setActive(false);
    if (ActionButton) ActionButton->object().setActive(false);
    if (ActionSound) playOnController(ActionSound);
    if (holdwalkdoublearm_player) modelAnimator().setBool("holdwalk", true);
    if (holdwalkfalse) holdwalkstop_obj.require<engine::Animator>().setBool("holdwalk", false);
    if (lookatcam) {
        GameManager::Instance->ImageFade();
        startRoutine(stillShot());
        if (ofobject_imidiaitely) ItemChange();
        else invoke("ItemChange", time);
        if (changepositiom) startRoutine(changePosition());
    } else {
        // Items are queued ahead of checkpoint_status for the same moment, since that step may
        // remove the marker.
        invoke("ItemChange", 0.3f);
        invoke("checkpoint_status", 0.3f);
        if (animation) modelAnimator().play(animation_name);
    }
    if (openspikes) invoke("task_function", open_time);
}

// The 1.2 s wait lets the fade started by CheckPointTask cover the pose, the move and the camera
// swap.
engine::Routine Smart_Checkpoint::stillShot() {
    co_await engine::waitSeconds(1.2f);
    if (holdwalk) modelAnimator().setBool("holdsinglwarm", true);
    if (animation) modelAnimator().play(animation_name);
    if (setpositionandrotation) {
        Player->transform().setPosition(spawnpoint->transform().position());
        Player->transform().setRotation(spawnpoint->transform().rotation());
    }
    // The still camera goes on before the main one goes off, so there is no moment without a
    // camera; camerachange swaps back in the same manner.
    Stillcam->object().setActive(true);
    Maincamera->setEnabled(false);
    if (!endonbutton) {
        // Counted from the end of the wait above, while CheckPointTask counts the item change from
        // the press: with time at 3 the items change at 3 s and the camera returns at 4.2 s. With
        // endonbutton neither call is queued here.
        invoke("camerachange", time);
        invoke("checkpoint_status", time);
    }
}

// Runs at 1 s, ahead of stillShot at 1.2 s, so when both placements are set the player ends at
// spawnpoint.
engine::Routine Smart_Checkpoint::changePosition() {
    co_await engine::waitSeconds(1.0f);
    Player->transform().setPosition(spawnposition->transform().position());
    Player->transform().setRotation(spawnposition->transform().rotation());
    // Only a car has these; a player on foot skips them.
    disableCarController(*Player);
    // A body, where there is one, is pinned in place, and nothing in this class releases it.
    if (auto* body = Player->getComponent<engine::Rigidbody>()) {
        body->Drag = 40.0f;
        body->setConstraints(engine::RigidbodyConstraints::FreezeAll);
    }
}

// Off before on, so an object in both lists ends up on.
void Smart_Checkpoint::ItemChange() {
    setAll(OffItems, false);
    setAll(OnItems, true);
}

void Smart_Checkpoint::camerachange() {
    Maincamera->setEnabled(true);
    Stillcam->object().setActive(false);
}

// Three ways out. With a next marker the optional lists are switched and this one goes; without
// one the level completes, either now or 2 s later. In the delayed case the marker is kept,
// because comp is queued on it.
void Smart_Checkpoint::checkpoint_status() {
    if (NextParticle) {
        NextParticle->setActive(true);
        if (enable_end) setAll(enables, true);
        if (disable_end) setAll(disables, false);
        world().destroy(object());
    } else if (success_wait) {
        invoke("comp", 2.0f);
    } else {
        completeLevel(*this);
        world().destroy(object());
    }
}

// Brings back the canvas that CheckPointTask hid and removes the marker without waking another one
// or completing the level.
void Smart_Checkpoint::showcanvas() {
    Canvas->setActive(true);
    world().destroy(object());
}

void Smart_Checkpoint::task_function() { spikes->setActive(true); }

void Smart_Checkpoint::comp() { completeLevel(*this); }

void Smart_Checkpoint::audio() { playOnController(clip); }

}  // namespace game

using game::Smart_Checkpoint;
VELMORRA_REGISTER(Smart_Checkpoint) {
    VELMORRA_FIELD(NextParticle);
    VELMORRA_FIELD(Player);
    VELMORRA_FIELD(OnItems);
    VELMORRA_FIELD(OffItems);
    VELMORRA_FIELD(Canvas);
    VELMORRA_FIELD(ActionButton);
    VELMORRA_FIELD(ActionSound);
    VELMORRA_FIELD(lookatcam);
    VELMORRA_FIELD(Maincamera);
    VELMORRA_FIELD(Stillcam);
    VELMORRA_FIELD(time);
    VELMORRA_FIELD(ofobject_imidiaitely);
    VELMORRA_FIELD(setpositionandrotation);
    VELMORRA_FIELD(spawnpoint);
    VELMORRA_FIELD(endontime);
    VELMORRA_FIELD(endtime);
    VELMORRA_FIELD(endonbutton);
    VELMORRA_FIELD(changepositiom);
    VELMORRA_FIELD(spawnposition);
    VELMORRA_FIELD(animation);
    VELMORRA_FIELD(animation_name);
    VELMORRA_FIELD(holdwalk);
    VELMORRA_FIELD(holdwalkfalse);
    VELMORRA_FIELD(holdwalkdoublearm_player);
    VELMORRA_FIELD(holdwalkstop_obj);
    VELMORRA_FIELD(openspikes);
    VELMORRA_FIELD(open_time);
    VELMORRA_FIELD(spikes);
    VELMORRA_FIELD(enable_end);
    VELMORRA_FIELD(enables);
    VELMORRA_FIELD(disable_end);
    VELMORRA_FIELD(disables);
    VELMORRA_FIELD(success_wait);
    VELMORRA_FIELD(sound);
    VELMORRA_FIELD(clip);
    // Delay for the clip, counted from CheckPointTask; the marker has to outlast it, as audio is
    // queued on the marker.
    VELMORRA_FIELD(stime);
    VELMORRA_METHOD(CheckPointTask);
    VELMORRA_METHOD(ItemChange);
    VELMORRA_METHOD(camerachange);
    VELMORRA_METHOD(checkpoint_status);
    VELMORRA_METHOD(showcanvas);
    VELMORRA_METHOD(task_function);
    VELMORRA_METHOD(comp);
    VELMORRA_METHOD(audio);
}
