/*
 * Runs one scripted step for the character that enters the marker, then opens the next marker or
 * schedules the end of the chain. onTriggerEnter stores the character and calls CheckPointTask,
 * which applies running, stopping and turning at once. With an action clip the rest is spread over
 * timed calls; without one the patrol advances immediately. Those timed calls name their methods
 * by string, so the names must agree with the ones registered at the end.
 */
#include "game/checkpoints/AI_bot_checkpoint.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsEvents.h"
#include "game/characters/Patrolling_AI_Bot.h"
#include "game/core/GameManager.h"
#include "game/core/LevelCompletion.h"
#include "game/player/PlayerAnimationC.h"

namespace game {

namespace {

// Seconds from arrival to the action; the next constant counts from the action, so the patrol
// moves on about 2 s after arrival.
constexpr float kActionAfter = 1.0f;
constexpr float kPatrolMovesOnAfterAction = 1.0f;
constexpr float kChainEndsAfter = 3.0f;

// The part of the clip's path after the last slash, used as the name to play: "a/b/Wave" gives
// "Wave", and a path without a slash is returned whole.
std::string clipName(const engine::AnimationClipAsset& clip) {
    const auto slash = clip.path.rfind('/');
    return slash == std::string::npos ? clip.path : clip.path.substr(slash + 1);
}

engine::Animator& animatorOf(engine::Object& character) {
    if (auto* animator = character.getComponentInChildren<engine::Animator>(true)) return *animator;
    return character.require<engine::Animator>();
}

// The patrol moved on is the one of the walking character made last, which need not be the one here.
void advancePatrol() {
    Patrolling_AI_Bot& patrol = *Patrolling_AI_Bot::Instance;
    // Stops at the last waypoint: with 3 of them wp_no goes 0, 1, 2 and stays at 2. The cast to
    // int comes before the subtraction so that an empty list gives -1 instead of wrapping to a
    // huge unsigned number.
    if (patrol.wp_no < static_cast<int>(patrol.waypoints.size()) - 1) ++patrol.wp_no;
}

}  // namespace

void AI_bot_checkpoint::onTriggerEnter(const engine::Contact& other) {
    // Once: a second character in the same step finds the marker already used.
    if (!other.compareTag("AI_Bot") || m_reached) return;
    m_reached = true;
    // Stored before CheckPointTask, because that call and the timed ones after it all work on bot.
    bot = other.object;
    CheckPointTask();
    // Only the collider goes off; the component stays enabled so that onLateUpdate can go on
    // turning the character.
    require<engine::BoxCollider>().setEnabled(false);
    // Only a marker with no successor schedules succes, where the success flag decides whether the
    // level is completed.
    if (Nextchkpoint) Nextchkpoint->setActive(true);
    else invoke("succes", kChainEndsAfter);
}

void AI_bot_checkpoint::CheckPointTask() {
    if (runon_checkpoint) {
        engine::Animator& animator = animatorOf(*bot);
        animator.setBool("walk", false);
        animator.setBool("run", true);
        bot->require<Patrolling_AI_Bot>().run = true;
    }
    // Comes after the running step, so when both are set the stop wins: both animation flags end
    // up false and the patrol component is disabled.
    if (forcestop) {
        engine::Animator& animator = animatorOf(*bot);
        animator.setBool("run", false);
        animator.setBool("walk", false);
        bot->require<Patrolling_AI_Bot>().setEnabled(false);
    }
    if (rotation) bot->transform().setRotation(rot_obj->transform().rotation());
    if (ActionAnim) {
        invoke("wait_for_animation", kActionAfter);
        // On_time and Off_time count from arrival, not from the action; at their default of 1 s
        // they fall due together with it.
        invoke("on", On_time);
        invoke("off", Off_time);
        // Leaves the advance to next_waypoint, which wait_for_animation schedules. Falling through
        // would advance the patrol twice and skip a waypoint.
        return;
    }
    advancePatrol();
}

void AI_bot_checkpoint::wait_for_animation() {
    animatorOf(*bot).play(clipName(ActionAnim));
    if (Actionsound) GameManager::Instance->Playsound(Actionsound);
    if (Player) Player->require<PlayerAnimationC>().mainModel->require<engine::Animator>().play("PickRightHand");
    if (need_to_change_position) {
        bot->transform().setPosition(Bot_spawn_position->transform().position());
        bot->transform().setRotation(Bot_spawn_position->transform().rotation());
    }
    invoke("next_waypoint", kPatrolMovesOnAfterAction);
}

void AI_bot_checkpoint::next_waypoint() { advancePatrol(); }

void AI_bot_checkpoint::on() {
    if (enable_objects)
        for (const auto& o : On_objects) o->setActive(true);
}

void AI_bot_checkpoint::off() {
    if (disable_objects)
        for (const auto& o : Off_objects) o->setActive(false);
}

void AI_bot_checkpoint::succes() {
    if (success) completeLevel(*this);
}

// Done in the late update so that this facing is applied after the turns made in the frame's
// ordinary updates.
void AI_bot_checkpoint::onLateUpdate() {
    if (lookat && bot) bot->transform().lookAt(lookatobject->transform().position());
}

}  // namespace game

using game::AI_bot_checkpoint;
VELMORRA_REGISTER(AI_bot_checkpoint) {
    VELMORRA_FIELD(bot);
    VELMORRA_FIELD(ActionAnim);
    VELMORRA_FIELD(Actionsound);
    VELMORRA_FIELD(Nextchkpoint);
    VELMORRA_FIELD(enable_objects);
    VELMORRA_FIELD(On_objects);
    VELMORRA_FIELD(On_time);
    VELMORRA_FIELD(disable_objects);
    VELMORRA_FIELD(Off_objects);
    VELMORRA_FIELD(Off_time);
    VELMORRA_FIELD(success);
    VELMORRA_FIELD(Player);
    VELMORRA_FIELD(need_to_change_position);
    VELMORRA_FIELD(Bot_spawn_position);
    VELMORRA_FIELD(lookat);
    VELMORRA_FIELD(lookatobject);
    VELMORRA_FIELD(forcestop);
    VELMORRA_FIELD(rotation);
    VELMORRA_FIELD(rot_obj);
    VELMORRA_FIELD(runon_checkpoint);
    VELMORRA_METHOD(CheckPointTask);
    VELMORRA_METHOD(wait_for_animation);
    VELMORRA_METHOD(next_waypoint);
    VELMORRA_METHOD(on);
    VELMORRA_METHOD(off);
    VELMORRA_METHOD(succes);
}
