/*
 * Walks through a list of lines with the index i. onTriggerEnter takes the controls away and shows
 * line i, NextDialogue advances the index, and both go to endConversation when no line is left.
 * endConversation undoes the camera, animation and panel changes, gives the controls back unless
 * told not to, and wakes the next marker or completes the level. m_over is raised there once and
 * shuts out later entries and presses.
 */
#include "game/checkpoints/PickCheckPoint.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/kits/FollowCamera.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/ui/Text.h"
#include "game/core/LevelCompletion.h"
#include "game/player/PlayerAnimationC.h"

namespace game {

namespace {

std::string clipName(const engine::AnimationClipAsset& clip) {
    const auto slash = clip.path.rfind('/');
    return slash == std::string::npos ? clip.path : clip.path.substr(slash + 1);
}

// Null both for an unset camera and for one without a follow camera, so callers can skip that
// step.
engine::FollowCamera* followCameraOn(const engine::ObjectRef& camera) {
    return camera ? camera->getComponent<engine::FollowCamera>() : nullptr;
}

}  // namespace

// Used at the start and at the end, so the animator that was set talking is the one that gets
// cleared.
engine::Object& PickCheckPoint::talkingModel() const {
    if (anothermodel) return *model;
    return *GameManage->Player->require<PlayerAnimationC>().mainModel;
}

void PickCheckPoint::onTriggerEnter(const engine::Contact& other) {
    if (!other.compareTag("Player") || m_over) return;
    // Tells the level controller which marker is talking, before the panel with its button
    // appears.
    GameManage->TriggerParticle = &object();
    for (engine::Transform* child : transform().children()) child->object().setActive(false);
    GameManage->Joystick->setActive(false);
    GameManage->ControlButtons.at(0)->setActive(false);
    // A conversation with no line left to show (none in the scene, or one already past its end) is over at once.
    if (i < 0 || i >= static_cast<int>(dialogue.size())) {
        engine::Log::warning("PickCheckPoint on \"" + object().path() + "\" has no line " + std::to_string(i) +
                             " to show; the conversation ends");
        endConversation();
        return;
    }
    DialoguePanel->object().setActive(true);
    // No camera cut for the opening line, even if its changeAngle is set; cuts begin with the
    // first press.
    showLine(false);
    if (positionset) other.object->transform().setRotation(transform().rotation());
    if (Run) other.object->require<PlayerAnimationC>().Not_run = false;
    // The clip serves only as a switch here: when it is set, the animator's "talking" flag is
    // raised, and the clip itself is not played.
    if (AnimationPlay) talkingModel().require<engine::Animator>().setBool("talking", true);
    if (forexercise) GameManage->MainCamera->object().require<engine::FollowCamera>().Yaw = camera_x_val;
    ItemChange();
}

// Needs i within the list, which both callers check first; at() throws otherwise. A line with
// SecondPerson set must also have a Model.
void PickCheckPoint::showLine(bool withCameraCut) {
    const DialogueControl& line = dialogue.at(static_cast<std::size_t>(i));
    DialogueText->require<engine::Text>().setText(line.DialogueStatment);
    if (line.SecondPerson) line.Model->require<engine::Animator>().play(clipName(line.anim));
    if (withCameraCut && line.changeAngle) change_Angle(line.CameraAngle);
}

// With two lines, the first press moves i from 0 to 1 and shows the second line; the next makes it
// 2 and ends the conversation.
void PickCheckPoint::NextDialogue() {
    // Presses that come after the last line (two in one frame, or on a marker on its way out) change nothing.
    if (m_over) return;
    ++i;
    if (i >= static_cast<int>(dialogue.size())) {
        endConversation();
        return;
    }
    showLine(true);
}

void PickCheckPoint::endConversation() {
    m_over = true;
    // Hands the camera back after any change_Angle; without a cut it was already on and this
    // changes nothing.
    if (auto* follow = followCameraOn(MainCamera)) follow->setEnabled(true);
    if (AnimationPlay) talkingModel().require<engine::Animator>().setBool("talking", false);
    DialoguePanel->object().setActive(false);
    // With nocontrolson the joystick and buttons stay hidden after the marker has gone, for
    // whatever follows.
    if (!nocontrolson) {
        GameManage->Joystick->setActive(true);
        GameManage->ControlButtons.at(0)->setActive(true);
    }
    if (NectCheckPoint) NectCheckPoint->setActive(true);
    else completeLevel(*this);
    world().destroy(object());
}

void PickCheckPoint::ItemChange() {
    for (const auto& o : OnItems) o->setActive(true);
    for (const auto& o : OffItems) o->setActive(false);
}

// The follow camera goes off first, or it would go on steering the camera away from the fixed
// angle. It stays off through later lines until endConversation.
void PickCheckPoint::change_Angle(engine::ObjectRef Angle) {
    if (auto* follow = followCameraOn(MainCamera)) follow->setEnabled(false);
    MainCamera->transform().setPosition(Angle->transform().position());
    MainCamera->transform().setRotation(Angle->transform().rotation());
}

}  // namespace game

using game::PickCheckPoint;
VELMORRA_REGISTER(PickCheckPoint) {
    VELMORRA_FIELD(GameManage);
    VELMORRA_FIELD(NectCheckPoint);
    VELMORRA_FIELD(MainCamera);
    VELMORRA_FIELD(dialogue);
    VELMORRA_FIELD(DialoguePanel);
    VELMORRA_FIELD(DialogueText);
    VELMORRA_FIELD(i);
    VELMORRA_FIELD(AnimationPlay);
    VELMORRA_FIELD(positionset);
    VELMORRA_FIELD(Run);
    VELMORRA_FIELD(forexercise);
    VELMORRA_FIELD(camera_x_val);
    VELMORRA_FIELD(OnItems);
    VELMORRA_FIELD(OffItems);
    VELMORRA_FIELD(anothermodel);
    VELMORRA_FIELD(model);
    VELMORRA_FIELD(nocontrolson);
    VELMORRA_METHOD(NextDialogue);
    VELMORRA_METHOD(ItemChange);
    VELMORRA_METHOD(change_Angle);
}
