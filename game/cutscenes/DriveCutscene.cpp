/*
 * Runs a scripted drive in three steps. startSequence waits for the fade, swaps the real car for
 * its double, switches the cameras and sets Lerp. onUpdate then moves the camera by elapsed time
 * and, once the time is up, requests endSequence, which swaps the cars back and hands over to Next
 * or to the player. Startcheck and endcheck let each sequence run once, however often it is
 * requested, and the object destroys itself at the end.
 */
#include "game/cutscenes/DriveCutscene.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/kits/FollowCamera.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/ui/Canvas.h"
#include "game/core/GameManager.h"
#include "game/player/PlayerAnimationC.h"
#include "game/player/PlayerMove.h"
#include "game/vehicles/CarInteraction.h"

namespace game {

namespace {

constexpr float kFadeCover = 1.0f;

void setAll(const std::vector<engine::ObjectRef>& objects, bool active) {
    for (const auto& o : objects) o->setActive(active);
}

glm::quat blendRotations(glm::quat from, glm::quat to, float t) {
    // A quaternion and its negative are the same turn; flipping the sign on a negative dot product
    // makes the blend take the shorter way round.
    if (glm::dot(from, to) < 0.0f) to = -to;
    const glm::quat blended = from * (1.0f - t) + to * t;
    const float length = glm::length(blended);
    // Blending leaves the length below 1, so it is scaled back; a length near zero cannot be
    // divided by and keeps the starting turn.
    return length > 1e-6f ? blended / length : from;
}

}  // namespace

void DriveCutscene::onStart() {
    // On a car level the driving camera stands in for MainCam, so it is the one switched off for
    // the scene and on again after it.
    if (IfCarlevel) MainCam = DriveCam;
    // The pose is copied once, because onUpdate moves this same camera and needs a fixed start to
    // blend from.
    StartPosition = Cam->transform().position();
    StartRotation = Cam->transform().rotation();
    if (!Ontrigger) startRoutine(startSequence());
    if (Cutscene_sound) {
        // A disabled source with PlayOnEnable holds the sound back until startSequence enables it.
        // That happens after the fade wait, so the source exists by then even when the routine was
        // started just above.
        auto& source = object().addComponent<engine::AudioSource>();
        source.Clip = Cutscene_sound;
        source.Loop = Loop;
        source.PlayOnEnable = true;
        source.setEnabled(false);
    }
}

void DriveCutscene::onTriggerEnter(const engine::Contact& other) {
    if (other.compareTag(PLayerTag)) startRoutine(startSequence());
}

// onStart overwrites both values, so a call counts only after it. During the glide it shifts the
// path at once, as onUpdate reads them each frame.
void DriveCutscene::SetStartPosition(engine::ObjectRef pos) {
    StartPosition = pos->transform().position();
    StartRotation = pos->transform().rotation();
}

engine::Routine DriveCutscene::startSequence() {
    if (Startcheck) co_return;
    Startcheck = true;
    GameManager& gm = *GameManager::Instance;
    gm.ImageFade();
    co_await engine::waitSeconds(kFadeCover);
    if (auto* source = getComponent<engine::AudioSource>()) source->setEnabled(true);
    // Enabling comes before disabling, so an object in both lists ends up off.
    EStart();
    DStart();
    ReaLCar->setActive(false);
    AiCar->setActive(true);
    Cam->object().setActive(true);
    MainCam->setActive(false);
    gm.HideCanvas();
    if (IfCarlevel) gm.DrivingCanvas->setEnabled(false);
    // Set last: until now onUpdate returns early, so the fade uses up none of the scene time.
    Lerp = true;
}

void DriveCutscene::onUpdate() {
    if (!Lerp) return;
    // The frame that passes SceneTime still adds its time; the next one requests the ending, and
    // so do those after it until the object is gone. The camera rests at the final placement
    // meanwhile.
    if (TimePassed <= SceneTime) TimePassed += world().time().deltaTime();
    else startRoutine(endSequence());
    // A scene time of 0 jumps to the final placement on the first moving frame.
    const float t = SceneTime > 0.0f ? std::clamp(TimePassed / SceneTime, 0.0f, 1.0f) : 1.0f;
    engine::Transform& camera = Cam->transform();
    const engine::Transform& final = FinalPosition->transform();
    // With SceneTime 4 and TimePassed 1, t is 0.25 and the camera stands a quarter of the way
    // along.
    camera.setPosition(StartPosition + (final.position() - StartPosition) * t);
    camera.setRotation(blendRotations(StartRotation, final.rotation(), t));
}

engine::Routine DriveCutscene::endSequence() {
    if (endcheck) co_return;
    endcheck = true;
    co_await engine::waitSeconds(EndWait);
    EEnd();
    DEnd();
    // Wherever the double got to (or did not get to) on its route, the real car takes its place.
    ReaLCar->transform().setPosition(AiCar->transform().position());
    ReaLCar->transform().setRotation(AiCar->transform().rotation());
    // The end lists have already run, so for these two cars the switches here have the last word.
    AiCar->setActive(false);
    ReaLCar->setActive(true);
    // With a follow-up object, the main camera, the canvas and the player options below are left
    // alone; they apply only where the chain ends.
    if (Next) {
        Next->setActive(true);
    } else {
        GameManager& gm = *GameManager::Instance;
        MainCam->setActive(true);
        if (IfCarlevel) {
            gm.DrivingCanvas->setEnabled(true);
            gm.showuper();
        } else {
            gm.ShowCanvas();
        }
        Cam->object().setActive(false);
        if (EnterCar) gm.object().require<CarInteraction>().AfterFadeEnter();
        if (ExitCar) gm.object().require<CarInteraction>().AfterFadeExit(Position_Index);
        if (PlayerRun) {
            gm.Player->require<PlayerAnimationC>().Not_run = false;
            gm.Player->require<PlayerMove>().IsRunning = true;
        }
        if (MainCameraAngle) gm.MainCamera->object().require<engine::FollowCamera>().Yaw = camera_x_val;
    }
    // Destruction comes last, since the steps above still read this component's fields.
    world().destroy(object());
}

void DriveCutscene::EStart() { setAll(EnableStart, true); }
void DriveCutscene::DStart() { setAll(DisableStart, false); }
void DriveCutscene::EEnd() { setAll(EnableEnd, true); }
void DriveCutscene::DEnd() { setAll(DisableEnd, false); }

}  // namespace game

using game::DriveCutscene;
VELMORRA_REGISTER(DriveCutscene) {
    VELMORRA_FIELD(Ontrigger);
    VELMORRA_FIELD(PLayerTag);
    VELMORRA_FIELD(Cam);
    VELMORRA_FIELD(MainCam);
    VELMORRA_FIELD(DriveCam);
    VELMORRA_FIELD(IfCarlevel);
    VELMORRA_FIELD(StartPosition);
    VELMORRA_FIELD(StartRotation);
    VELMORRA_FIELD(FinalPosition);
    VELMORRA_FIELD(SceneTime);
    VELMORRA_FIELD(TimePassed);
    VELMORRA_FIELD(Lerp);
    VELMORRA_FIELD(ReaLCar);
    VELMORRA_FIELD(AiCar);
    VELMORRA_FIELD(Startcheck);
    VELMORRA_FIELD(endcheck);
    VELMORRA_FIELD(EndWait);
    VELMORRA_FIELD(Next);
    VELMORRA_FIELD(EnterCar);
    VELMORRA_FIELD(ExitCar);
    VELMORRA_FIELD(Position_Index);
    VELMORRA_FIELD(PlayerRun);
    VELMORRA_FIELD(MainCameraAngle);
    VELMORRA_FIELD(camera_x_val);
    VELMORRA_FIELD(EnableStart);
    VELMORRA_FIELD(DisableStart);
    VELMORRA_FIELD(EnableEnd);
    VELMORRA_FIELD(DisableEnd);
    VELMORRA_FIELD(Cutscene_sound);
    VELMORRA_FIELD(Loop);
    VELMORRA_METHOD(SetStartPosition);
    VELMORRA_METHOD(EStart);
    VELMORRA_METHOD(DStart);
    VELMORRA_METHOD(EEnd);
    VELMORRA_METHOD(DEnd);
}
