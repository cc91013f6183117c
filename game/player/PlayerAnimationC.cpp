/*
 * Each update reads the vertical stick and, while the player is on the ground, turns it into the
 * animator's flags and playback speed. The ground test comes from `player`, the running state from
 * the PlayerMove on this component's own object, and the animator from `mainModel`. That model is
 * looked up afresh every time, so a swapped one is driven from the next update on.
 */
#include "game/player/PlayerAnimationC.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterMover.h"
#include "game/player/PlayerMove.h"

namespace game {

namespace {
// Stick travel inside this band, either way, counts as rest.
constexpr float kRest = 0.01f;
// A running player held to a walk (Not_run) walks briskly.
constexpr float kBriskWalkSpeed = 1.3f;
}  // namespace

// The fallbacks come first because AnimationSpeedSet reaches through mainModel.
void PlayerAnimationC::onStart() {
    if (!player) player = object().ref();
    if (!mainModel) mainModel = object().ref();
    AnimationSpeedSet();
}

// The speed set here lasts until she first moves the stick on the ground, when onUpdate puts in
// its own.
void PlayerAnimationC::AnimationSpeedSet() {
    if (!b_Animator) return;
    if (engine::Animator* animator = modelAnimator()) animator->Speed = runMaxAnimationSpeed;
}

engine::Animator* PlayerAnimationC::modelAnimator() {
    engine::Animator* animator = mainModel->getComponent<engine::Animator>();
    // Only the last model warned about is remembered: the same one stays quiet from frame to
    // frame, while a swap to another without an Animator warns again.
    if (!animator && !(m_warnedModel == mainModel)) {
        engine::Log::warning("PlayerAnimationC on \"" + object().path() + "\": the model \"" + mainModel->path() +
                             "\" has no Animator");
        m_warnedModel = mainModel;
    }
    return animator;
}

// Without a CharacterMover the answer is false, so onUpdate stops before it touches the animator.
bool PlayerAnimationC::grounded() {
    auto* mover = player->getComponent<engine::CharacterMover>();
    if (!mover) {
        if (!m_warnedNoMover)
            engine::Log::warning("PlayerAnimationC on \"" + object().path() + "\": \"" + player->path() +
                                 "\" has no CharacterMover, so she never counts as on the ground");
        m_warnedNoMover = true;
        return false;
    }
    return mover->isGrounded();
}

// No PlayerMove beside this component counts as walking.
bool PlayerAnimationC::running() const {
    const auto* move = getComponent<PlayerMove>();
    return move && move->IsRunning;
}

void PlayerAnimationC::onUpdate() {
    // While the game is paused neither the flags nor moveVertical change.
    if (world().time().timeScale() == 0.0f) return;
    // Stored before the ground test, so moveVertical follows the stick in the air too.
    moveVertical = world().input().axis("Vertical");
    const float v = moveVertical;

    // In the air the flags keep what they showed when she left the ground.
    if (!grounded() || !b_Animator) return;
    engine::Animator* animator = modelAnimator();
    if (!animator) return;
    const bool run = running();

    // Exactly 0.01 is still rest. With the stick at 0.5, running and Not_run set, "walk" is
    // raised, "run" cleared and the speed is 1.3; without Not_run it is "run" at 1.0.
    if (v > kRest) {
        if (Handimage) Handimage->setActive(false);
        // Not_run matters only while she is running; an ordinary walk keeps speed 1.0.
        if (run && Not_run) {
            animator->setBool("walk", true);
            animator->Speed = kBriskWalkSpeed;
            animator->setBool("run", false);
        } else if (run) {
            animator->Speed = 1.0f;
            animator->setBool("run", true);
            animator->setBool("walk", false);
        } else {
            animator->Speed = 1.0f;
            animator->setBool("walk", true);
            animator->setBool("run", false);
        }
    } else if (v < -kRest) {
        // Walking backwards only ever raises a flag; the rest branch clears them.
        if (run && Not_run) {
            animator->Speed = kBriskWalkSpeed;
            animator->setBool("walk", true);
        } else if (run) {
            animator->Speed = 1.0f;
            animator->setBool("run", true);
        } else {
            animator->Speed = 1.0f;
            animator->setBool("walk", true);
        }
    } else {
        // "idle" is only ever raised here; the model's transitions leave it on their own.
        animator->setBool("idle", true);
        // Both branches leave "run" and "walk" false and differ only in order. Speed is not
        // touched at rest, so after a brisk walk it stays at 1.3.
        if (run) {
            animator->setBool("run", false);
            animator->setBool("walk", false);
        } else {
            animator->setBool("walk", false);
            animator->setBool("run", false);
        }
    }
}

}  // namespace game

using game::PlayerAnimationC;
VELMORRA_REGISTER(PlayerAnimationC) {
    type.field("b_Animator", &PlayerAnimationC::b_Animator);
    type.field("runMaxAnimationSpeed", &PlayerAnimationC::runMaxAnimationSpeed);
    type.field("player", &PlayerAnimationC::player);
    type.field("mainModel", &PlayerAnimationC::mainModel);
    type.field("Handimage", &PlayerAnimationC::Handimage);
    type.field("Not_run", &PlayerAnimationC::Not_run);
    type.field("moveVertical", &PlayerAnimationC::moveVertical);
    type.method("AnimationSpeedSet", &PlayerAnimationC::AnimationSpeedSet);
}
