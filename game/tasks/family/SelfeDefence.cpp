/*
 * Offers an action button inside a trigger and runs a timed lesson when it is pressed.
 * SelfExercise plays the clip on the main model, switches cameras and starts ModelsExercise. That
 * routine has the other models repeat the clip, then gives back camera and controls and destroys
 * the object. m_started is set at the press and blocks both a new offer and a second run.
 */
#include "game/tasks/family/SelfeDefence.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/kits/FollowCamera.h"
#include "engine/physics/PhysicsEvents.h"
#include "game/tasks/family/FamilyTaskSupport.h"

namespace game {

namespace {

constexpr float kLessonCameraHeight = 2.0f;
constexpr float kGoneAfter = 2.0f;

// Keeps what follows the last slash: "moves/punch" gives "punch", and a path with no slash is
// returned whole. The result is played as an animator state, so the state's name must match the
// last part of the asset's path.
std::string clipName(const engine::AnimationClipAsset& clip) {
    const auto slash = clip.path.rfind('/');
    return slash == std::string::npos ? clip.path : clip.path.substr(slash + 1);
}

}  // namespace

void SelfeDefence::onStart() {
    // The height applies from the start of the component, not from the moment the lesson begins.
    MainCamera->object().require<engine::FollowCamera>().TargetHeight = kLessonCameraHeight;
}

void SelfeDefence::onTriggerEnter(const engine::Contact& other) {
    if (!other.compareTag("Player") || m_started) return;
    m_offer.offer(*this, ActionButton, &SelfeDefence::SelfExercise);
    GM->HideGameGUI();
}

void SelfeDefence::onTriggerExit(const engine::Contact& other) {
    if (other.compareTag("Player")) m_offer.withdraw(ActionButton, OnWithdraw::KeepBindings);
}

void SelfeDefence::SelfExercise() {
    // The method is also registered by name, so it guards itself instead of relying on the check
    // in the trigger.
    if (m_started) return;
    m_started = true;
    family::hideButton(ActionButton);
    mainModel->require<engine::Animator>().play(clipName(ActionAnim));
    ActionCamera->object().setActive(true);
    MainCamera->object().setActive(false);
    // Without a sound no AudioSource is asked for, so the object needs one only when ActionSound
    // is set.
    if (ActionSound) require<engine::AudioSource>().playOneShot(ActionSound, 1.0f);
    // Only three children are hidden; the object itself stays on because it still has the routine
    // below to run.
    for (std::size_t child = 0; child < 3; ++child) object().requireChild(child).setActive(false);
    startRoutine(ModelsExercise(AnimStartWait));
}

engine::Routine SelfeDefence::ModelsExercise(float startwait) {
    co_await engine::waitSeconds(startwait);
    ActionCamera->object().setActive(false);
    family::item(OnItems, 0).setActive(true);
    for (const auto& model : ActionModels) model->require<engine::Animator>().play(clipName(ActionAnim));
    // This wait begins when the first one ends. With AnimStartWait 3 and AnimEndTime 5, the
    // controls return 8 s after the press.
    co_await engine::waitSeconds(AnimEndTime);
    family::item(OnItems, 0).setActive(false);
    MainCamera->object().setActive(true);
    NextParticle->setActive(true);
    // The controls went when she stepped up; without them she could not walk on to the next marker.
    GM->ShowCanvas();
    // Destruction comes last because the routine belongs to this object and has to finish its
    // handover first.
    world().destroy(object());
}

void SelfeDefence::AfterFade() {
    mainModel->require<engine::Animator>().setLayerWeight(2, 0.0f);
    MainCamera->object().setActive(true);
    ActionCamera->object().setActive(false);
    GM->ShowCanvas();
    NextParticle->setActive(true);
    family::item(OnItems, 0).setActive(false);
    family::item(OnItems, 2).setActive(false);
    family::item(OnItems, 3).setActive(false);
    world().destroy(object(), kGoneAfter);
}

}  // namespace game

using game::SelfeDefence;
VELMORRA_REGISTER(SelfeDefence) {
    VELMORRA_FIELD(GM);
    VELMORRA_FIELD(ActionButton);
    VELMORRA_FIELD(AnimStartWait);
    VELMORRA_FIELD(AnimEndTime);
    VELMORRA_FIELD(mainModel);
    VELMORRA_FIELD(NextParticle);
    VELMORRA_FIELD(OnItems);
    VELMORRA_FIELD(ActionModels);
    VELMORRA_FIELD(MainCamera);
    VELMORRA_FIELD(ActionCamera);
    VELMORRA_FIELD(ActionSound);
    VELMORRA_FIELD(ActionAnim);
    VELMORRA_METHOD(SelfExercise);
    VELMORRA_METHOD(AfterFade);
}
