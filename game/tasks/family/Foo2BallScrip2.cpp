/*
 * Runs a chain of kicks in which each step offers the next. Entering the trigger sets the scene
 * and offers KickBall; KickAgain returns the ball from child 0 and offers KickBall1; KickAgain1
 * returns it from child 1 and either offers KickBall again or ends the level. m_ballAway spans
 * each kick from the press to the stop, so the two kick methods can't overlap. successcount counts
 * finished rounds of both children.
 */
#include "game/tasks/family/Foo2BallScrip2.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene3d/ParticleSystem.h"
#include "game/core/LevelCompletion.h"
#include "game/cutscenes/RotateCar.h"
#include "game/cutscenes/TranslaeObject.h"
#include "game/tasks/family/FamilyTaskSupport.h"

namespace game {

namespace {

constexpr float kCoverSeconds = 1.0f;
constexpr float kBallTravels = 6.0f;
constexpr float kEndsAfterLastReturn = 1.0f;

// Keeps what follows the last slash, so "anims/Kick" gives "Kick"; a path without a slash is
// returned whole.
std::string clipName(const engine::AnimationClipAsset& clip) {
    const auto slash = clip.path.rfind('/');
    return slash == std::string::npos ? clip.path : clip.path.substr(slash + 1);
}

engine::Animator& animatorOf(engine::Object& character) {
    if (auto* animator = character.getComponentInChildren<engine::Animator>(true)) return *animator;
    return character.require<engine::Animator>();
}

}  // namespace

// m_started is never cleared, so the setup runs once. Player is replaced by the object that
// entered, whatever the scene had put there, and every later step uses that object.
void Foo2BallScrip2::onTriggerEnter(const engine::Contact& other) {
    if (!other.compareTag("Player") || m_started) return;
    m_started = true;
    Player = other.object;
    GM->FadeImage->object().setActive(true);
    if (auto* particles = getComponent<engine::ParticleSystem>()) particles->stop(false);
    // The marker must have three children, but a particle system on each is optional.
    for (std::size_t child = 0; child < 3; ++child)
        if (auto* particles = object().requireChild(child).getComponent<engine::ParticleSystem>()) particles->stop(false);
    require<engine::BoxCollider>().setEnabled(false);
    Player->transform().setPosition(PlayerKickPosition->transform().position());
    Player->transform().setRotation(PlayerKickPosition->transform().rotation());
    GM->Joystick->setActive(false);
    GM->invoke("FadeImageFalse", kCoverSeconds);
    family::item(Camera, 0).setActive(false);
    family::item(Camera, 1).setActive(true);
    offerKick(&Foo2BallScrip2::KickBall);
}

// The method pointer lets one function offer either kick. Each call adds a listener, which is why
// kickTo clears the list after a press: otherwise the next press would call both KickBall and
// KickBall1. With no button set, nothing is offered.
void Foo2BallScrip2::offerKick(void (Foo2BallScrip2::*kick)()) {
    if (!ActionButton) return;
    ActionButton->object().setActive(true);
    engine::Ref<Foo2BallScrip2> self = this;
    ActionButton->OnClick.addListener(*this, [self, kick] { ((*self).*kick)(); });
}

void Foo2BallScrip2::kickTo(engine::Object& child) {
    if (ActionButton) {
        ActionButton->object().setActive(false);
        // This drops every listener on the button, including those bound elsewhere.
        ActionButton->OnClick.removeAllListeners();
    }
    Player->requireChild(1).require<engine::Animator>().play(clipName(KickAnim));
    Ball->require<engine::Rigidbody>().IsKinematic = false;
    auto& mover = Ball->require<TranslaeObject>();
    // After the first return the mover still holds Player as its target, so the child is set
    // before the mover is enabled again.
    mover.LookAtObject = &child;
    mover.setEnabled(true);
    Ball->requireChild(0).require<RotateCar>().setEnabled(true);
}

// Undoes the three switches kickTo made, leaving the ball kinematic with its mover and spin off
// until the next kick.
void Foo2BallScrip2::stopBall() {
    Ball->require<engine::Rigidbody>().IsKinematic = true;
    Ball->require<TranslaeObject>().setEnabled(false);
    Ball->requireChild(0).require<RotateCar>().setEnabled(false);
}

void Foo2BallScrip2::KickBall() {
    // One ball: a kick while it is away (a second press in the same frame) starts nothing.
    if (m_ballAway || m_finished) return;
    m_ballAway = true;
    kickTo(family::item(KidsPlayer, 0));
    startRoutine(KickAgain());
}

// The second child's counterpart of KickBall, sharing its flags, so neither can start while the
// other's ball is out.
void Foo2BallScrip2::KickBall1() {
    if (m_ballAway || m_finished) return;
    m_ballAway = true;
    kickTo(family::item(KidsPlayer, 1));
    startRoutine(KickAgain1());
}

engine::Routine Foo2BallScrip2::KickAgain() {
    co_await engine::waitSeconds(kBallTravels);
    engine::Object& child = family::item(KidsPlayer, 0);
    animatorOf(child).play(clipName(KickAnim));
    Ball->require<TranslaeObject>().LookAtObject = Player;
    // The return wait is read before it grows: from the default 5, the first round waits 5 s and
    // raises girlwait to 6, and the second waits 6 s and leaves it there. The ball is thus stopped
    // 11 s after the first kick to this child and 12 s after the second.
    co_await engine::waitSeconds(static_cast<float>(girlwait));
    stopBall();
    if (girlwait <= 5) ++girlwait;
    // Must be cleared by the time the button is offered, or KickBall1 would return at its guard
    // and the chain would stall.
    m_ballAway = false;
    offerKick(&Foo2BallScrip2::KickBall1);
}

engine::Routine Foo2BallScrip2::KickAgain1() {
    co_await engine::waitSeconds(kBallTravels);
    engine::Object& child = family::item(KidsPlayer, 1);
    animatorOf(child).play(clipName(KickAnim));
    Ball->require<TranslaeObject>().LookAtObject = Player;
    co_await engine::waitSeconds(kBallTravels);
    stopBall();
    m_ballAway = false;
    // Tested before the increment, so it holds the rounds finished earlier. Starting from 0, the
    // first pass offers another round and leaves 1; the second finds 1 and ends the level after
    // four returns in all.
    if (successcount == 1) {
        // The ball is no longer away at this point, so this flag is what blocks further kicks
        // during the second before completion.
        m_finished = true;
        completeLevelAfter(*this, kEndsAfterLastReturn);
    } else {
        offerKick(&Foo2BallScrip2::KickBall);
    }
    ++successcount;
}

}  // namespace game

using game::Foo2BallScrip2;
VELMORRA_REGISTER(Foo2BallScrip2) {
    VELMORRA_FIELD(GM);
    VELMORRA_FIELD(ActionButton);
    VELMORRA_FIELD(PlayerKickPosition);
    VELMORRA_FIELD(Player);
    VELMORRA_FIELD(KickAnim);
    VELMORRA_FIELD(Ball);
    VELMORRA_FIELD(KidsPlayer);
    VELMORRA_FIELD(girlwait);
    VELMORRA_FIELD(successcount);
    VELMORRA_FIELD(Camera);
    VELMORRA_METHOD(KickBall);
    VELMORRA_METHOD(KickBall1);
}
