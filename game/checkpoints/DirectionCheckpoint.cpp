/*
 * Serves one trigger volume for two visitors, told apart by their tag. For the player, the offered
 * button leads to CheckPointTask, then Task, which runs one of fadeTask, plainTask or brushTask;
 * these queue named steps that lead to f_NextParticle, where the next marker wakes and this one is
 * removed. For the car, carEntered queues much the same steps without a button. m_tasked and
 * m_carHandled let each route start once. Steps are queued by method name, so renaming one means
 * changing its invoke strings and its registration at the bottom too.
 */
#include "game/checkpoints/DirectionCheckpoint.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/kits/FollowCamera.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/core/LevelCompletion.h"
#include "game/core/PlayerActive.h"
#include "game/cutscenes/Action_Camera.h"
#include "game/player/PlayerAnimationC.h"
#include "game/vehicles/CarInteraction.h"

namespace game {

namespace {

// Task timings, from the start of the task.
constexpr float kPlainPassOn = 1.0f;
// Later than kPlainPassOn, so the controls return after the marker has gone; that call is
// therefore queued on the level controller.
constexpr float kPlainControlsBack = 1.5f;
constexpr float kFadeImageOn = 1.0f;
constexpr float kFadeItems = 3.0f;
constexpr float kFadeOver = 4.0f;
// Counted from f_FadeOn, not from the start of the task: fadeTask raises the image at 1 s, so its
// caption shows at 2 s, while the car route calls f_FadeOn at once and shows it at 1 s.
constexpr float kCaptionAfterFadeImage = 1.0f;
constexpr float kBrushTaskSeconds = 5.0f;
constexpr float kTurnBeforeTask = 1.0f;
// The car at a road marker.
constexpr float kCarStopSeconds = 2.0f;
// Must stay above kCarStopSeconds, because ItemChange and DrivingControlsBack are queued on the
// marker for 2 s and need it alive.
constexpr float kCarStopMarkerGone = 3.0f;
constexpr float kCarFadeStop = 1.0f;
constexpr float kCarCaptionItems = 3.0f;
constexpr float kCarCaptionOver = 4.0f;
constexpr float kCarLastDrop = 1.0f;
// Leaves 0.3 s after the drop at 1 s, so she is out of the car before the level ends.
constexpr float kCarLastEnd = 1.3f;
constexpr float kCarLastMarkerGone = 5.0f;
constexpr float kLastMarkerGone = 1.0f;
constexpr float kWashVolume = 0.5f;

// Animators are asked for a clip by the last part of its path: "a/b/wave" gives "wave", and a path
// without a slash comes back whole. An extension, if present, is kept.
std::string clipName(const engine::AnimationClipAsset& clip) {
    const auto slash = clip.path.rfind('/');
    return slash == std::string::npos ? clip.path : clip.path.substr(slash + 1);
}

void placeAt(engine::Object& object, const engine::Object& place) {
    object.transform().setPosition(place.transform().position());
    object.transform().setRotation(place.transform().rotation());
}

// Normalised linear blend along the shorter arc. A quaternion and its negative are the same
// rotation, so a negative dot product means the far way round: from (1,0,0,0) to (-0.71,0,0.71,0)
// the target is flipped to (0.71,0,-0.71,0), a 90 degree turn instead of 270. The length test
// avoids dividing by zero on degenerate input and falls back to the start rotation.
glm::quat blendRotations(glm::quat from, glm::quat to, float t) {
    if (glm::dot(from, to) < 0.0f) to = -to;
    const glm::quat blended = from * (1.0f - t) + to * t;
    const float length = glm::length(blended);
    return length > 1e-6f ? blended / length : from;
}

}  // namespace

void DirectionCheckpoint::onTriggerEnter(const engine::Contact& other) {
    if (other.compareTag("Player")) playerEntered(*other.object);
    else if (other.compareTag("PlayerCar")) carEntered();
}

// Stores the visitor in Player first, since the task steps all work through that reference. A
// Justtrigger marker passes on without a button; ItemChange then still runs after f_NextParticle
// has asked for the marker's removal, so it relies on the object lasting until this call returns.
void DirectionCheckpoint::playerEntered(engine::Object& player) {
    if (m_tasked) return;
    Player = &player;
    if (Justtrigger) {
        f_NextParticle();
        if (Justtrigger_on_off) ItemChange();
        return;
    }
    // One binding while she stands here: coming back does not make one press run the task twice.
    if (!m_offer.offer(*this, ActionButton, &DirectionCheckpoint::CheckPointTask)) CheckPointTask();
    // With JoystickOff the controls go on arrival, and fadeTask and plainTask then queue no return
    // for them; brushTask still does.
    if (JoystickOff) GM->HideGameGUI();
}

void DirectionCheckpoint::onTriggerExit(const engine::Contact& other) {
    // Leaving before the press keeps m_tasked false, so the next entry makes a fresh offer.
    if (other.compareTag("Player")) m_offer.withdraw(ActionButton, OnWithdraw::Unbind);
}

// A marker switched off or removed while offering its button takes the offer with it, so the
// shared action button never keeps a binding to a marker that is gone.
void DirectionCheckpoint::onDisable() {
    // The count check keeps a marker that offers nothing from touching a button another marker may
    // be using.
    if (m_offer.bindings() > 0) m_offer.withdraw(ActionButton, OnWithdraw::Unbind);
}

// The switches add up rather than exclude each other. With only JustStop set, for example, the car
// freezes, the else branch below changes the items at once, and the queued ItemChange repeats it 2
// s later with the same result.
void DirectionCheckpoint::carEntered() {
    // A road marker acts on the car once, however it bounces in and out of the volume.
    if (m_carHandled) return;
    m_carHandled = true;
    if (Justtrigger) f_NextParticle();
    if (JustStop) {
        GM->FreezPlayerCar();
        GM->DrivingCanvas->setEnabled(false);
        invoke("ItemChange", kCarStopSeconds);
        // Freed by the level controller: a marker that passes on at once would take its own call with it
        // and leave the car frozen for good.
        GM->invoke("UnFreezPlayerCar", kCarStopSeconds);
        // The pedals come back with the car; left off, a touch player could never drive on.
        invoke("DrivingControlsBack", kCarStopSeconds);
        world().destroy(object(), kCarStopMarkerGone);
    }
    if (OnObject) {
        GM->FreezPlayerCar();
        // With a caption the image rises now, items change and the car is freed at 3 s behind it,
        // and at 4 s the image goes and the marker passes on. Without one the controller's own
        // fade is used and the same steps come due at 1 s.
        if (Fadetextbool) {
            f_FadeOn();
            invoke("f_FadeOff", kCarCaptionOver);
            invoke("ItemChange", kCarCaptionItems);
            invoke("f_NextParticle", kCarCaptionOver);
            GM->invoke("UnFreezPlayerCar", kCarCaptionItems);
        } else {
            GM->ImageFade();
            invoke("ItemChange", kCarFadeStop);
            GM->invoke("UnFreezPlayerCar", kCarFadeStop);
            invoke("f_NextParticle", kCarFadeStop);
            if (ExitCar) {
                invoke("DropWait", dropWait);
                ItemChange();
            }
        }
    } else {
        if (ExitCar) invoke("DropWait", dropWait);
        ItemChange();
    }
    // The level's last marker puts her out of the car whether or not ExitCar is set. The look goes
    // at once, but the object stays for 5 s so that the queued drop can still run.
    if (Success) {
        GM->FreezPlayerCar();
        GM->ImageFade();
        invoke("DropWait", kCarLastDrop);
        completeLevelAfter(*this, kCarLastEnd);
        endOfMarkerLook();
        world().destroy(object(), kCarLastMarkerGone);
    }
    if (GameManager::Instance) GameManager::Instance->Playsound(GameManager::Instance->pick);
}

// Turns the view through the follow camera's Yaw instead of the camera's transform, so the main
// camera's object must carry that component.
void DirectionCheckpoint::setFollowYaw(float yaw) const {
    GM->MainCamera->object().require<engine::FollowCamera>().Yaw = yaw;
}

// Two orders of work. With changeangle_on_action the camera turns and the player is placed first,
// and Task follows a second later; otherwise Task runs at once and she is placed after it. The
// button is withdrawn in both.
void DirectionCheckpoint::CheckPointTask() {
    // The task runs once: a second press before the marker passes on starts nothing.
    if (m_tasked) return;
    m_tasked = true;
    if (changeangle_on_action) {
        m_offer.withdraw(ActionButton, OnWithdraw::Unbind);
        setFollowYaw(camera_x_val);
        invoke("Task", kTurnBeforeTask);
        if (SetRotation) Player->transform().setRotation(transform().rotation());
        if (ChangePlayerPosition) placeAt(*Player, *ChangePlayerPosition);
        return;
    }
    Task();
    m_offer.withdraw(ActionButton, OnWithdraw::Unbind);
    if (SetRotation) Player->transform().setRotation(transform().rotation());
    if (ChangePlayerPosition) {
        Player->setActive(false);
        placeAt(*Player, *ChangePlayerPosition);
        Player->setActive(true);
    }
}

// A model set in the scene wins; otherwise the player's own is looked up once and kept. Player
// must be set by then. f_NextParticle later relies on the kept reference to undo brushTask.
engine::Object& DirectionCheckpoint::taskModel() {
    if (!mainModel) mainModel = Player->require<PlayerAnimationC>().mainModel;
    return *mainModel;
}

// The switches at the top are independent; after them at most one animation route runs, and
// ActionAnim wins over BrushAnim when both are set.
void DirectionCheckpoint::Task() {
    if (oven) GM->Oven->require<engine::Animator>().setBool("open", true);
    if (Almari) GM->Almmari->require<engine::Animator>().setEnabled(true);
    if (runingfalse) Player->require<PlayerAnimationC>().Not_run = true;
    // Comes after runingfalse, so Run wins when both are set.
    if (Run) Player->require<PlayerAnimationC>().Not_run = false;
    if (ps) ps->setActive(true);
    if (ActionAnim) {
        if (EatSound) Player->require<engine::AudioSource>().playOneShot(EatSound, 1.0f);
        if (FadeOn) fadeTask();
        else plainTask();
    } else if (BrushAnim) {
        brushTask();
    }
    if (Success && check) {
        // Cleared before completing, so a repeated call of Task cannot end the level twice.
        check = false;
        completeLevel(*this);
        endOfMarkerLook();
        world().destroy(object(), kLastMarkerGone);
    }
}

// Timeline from the press: animation and hidden controls at 0 s, image at 1 s, caption at 2 s if
// Fadetextbool is set, items at 3 s if OnObject is set, and at 4 s the image goes, the controls
// return and the marker passes on. f_FadeOff needs the marker, so it is queued ahead of
// f_NextParticle, which removes it.
void DirectionCheckpoint::fadeTask() {
    taskModel().require<engine::Animator>().play(clipName(ActionAnim));
    GM->HideGameGUI();
    invoke("f_FadeOn", kFadeImageOn);
    invoke("f_FadeOff", kFadeOver);
    if (!JoystickOff) GM->invoke("ShowGameGUI", kFadeOver);
    invoke("f_NextParticle", kFadeOver);
    if (OnObject) invoke("ItemChange", kFadeItems);
    // The first police level's dressing-up: she comes out of it in uniform.
    if (GM->ModeID == 0 && GM->ID == 1) GM->object().require<PlayerActive>().ChangeModel(1);
}

// How long the marker lives depends on the switches: a glide or a second model keeps it until the
// queued f_NextParticle at 1 s, otherwise it passes on at the end of this call.
void DirectionCheckpoint::plainTask() {
    // Queued on the marker, so TIME has to fall before the removal at 1 s: 0.5 plays the second
    // model's clip, 2 would come too late.
    if (otherModel) invoke("p", TIME);
    engine::Animator& animator = taskModel().require<engine::Animator>();
    animator.play(clipName(ActionAnim));
    if (ChangeAnimatorLayer) {
        animator.setLayerWeight(1, 1.0f);
    } else {
        // Both extra layers are cleared here, while the branch above raises layer 1 and leaves
        // layer 2 as it was.
        animator.setLayerWeight(1, 0.0f);
        animator.setLayerWeight(2, 0.0f);
    }
    // Written even when false, so a value left by an earlier task is cleared.
    animator.setBool("tray", singlehand);
    animator.setBool("eat", eat);
    GM->HideGameGUI();
    if (!JoystickOff) GM->invoke("ShowGameGUI", kPlainControlsBack);
    invoke("f_NextParticle", kPlainPassOn);
    if (OnObject) invoke("ItemChange", kPlainPassOn);
    if (EnterCar || OpenStationDoor || CloseStationDoor) {
        auto& car = GM->object().require<CarInteraction>();
        if (EnterCar) car.CarEnter();
        if (OpenStationDoor) car.StationDoorOpen();
        if (CloseStationDoor) car.StationDoorClose();
    }
    // Done now because the marker may pass on below and take the queued ItemChange with it. Where
    // it stays, the second call sets the same states again.
    if (OnObject) ItemChange();
    if (NeedLerp) {
        world().reparent(*Item, Endp.get(), true);
        // Read after the reparenting, so the glide starts from where the item stands under its new
        // parent.
        Startp = Item->transform().position();
        StartR = Item->transform().rotation();
        Startlerp = true;
        if (Cameralerp) {
            // The glide starts from where the camera stands now; the placement lives with the level.
            engine::Object& camera = GM->MainCamera->object();
            engine::Object& start = world().createObject("Close-up start", transform().parent() ? &transform().parent()->object() : nullptr);
            placeAt(start, camera);
            camera.require<Action_Camera>().Lerp(&start, endp, time_for_lerp);
        }
        GM->PickSound(1.0f);
    } else if (!otherModel) {
        // No glide or second model needs the marker any longer, so it passes on without waiting
        // for the queued call.
        f_NextParticle();
    }
}

// Root motion lets the clip itself move the model, so f_NextParticle has to switch it off and put
// the model back when the 5 s are over. Items change at the start here, not behind a fade.
void DirectionCheckpoint::brushTask() {
    endOfMarkerLook();
    engine::Animator& animator = taskModel().require<engine::Animator>();
    animator.ApplyRootMotion = true;
    animator.play(clipName(BrushAnim));
    GM->HideGameGUI();
    GM->invoke("ShowGameGUI", kBrushTaskSeconds);
    invoke("f_NextParticle", kBrushTaskSeconds);
    ItemChange();
}

// The marker stops glowing and its look goes, while its object waits to be removed.
void DirectionCheckpoint::endOfMarkerLook() {
    if (auto* particles = getComponent<engine::ParticleSystem>()) particles->stop(true);
    // Only the children are switched off; the marker itself stays active because its callers may
    // still have steps queued on it.
    for (engine::Transform* child : transform().children()) child->object().setActive(false);
}

// Moves the item in a straight line over TotalTime. With TotalTime 0.5 and frames of 0.2 s, t runs
// 0.4, 0.8, then 1.2 capped to 1, after which the first test ends the glide. It runs on the
// marker, so TotalTime has to fit within the 1 s before removal.
void DirectionCheckpoint::onUpdate() {
    if (!Startlerp || TimePassed >= TotalTime) return;
    TimePassed += world().time().deltaTime();
    const float t = TotalTime > 0.0f ? std::min(TimePassed / TotalTime, 1.0f) : 1.0f;
    // Looked up each frame, so a target that moves, such as a hand, is still met exactly at t = 1.
    const engine::Transform& end = Endp->transform();
    Item->transform().setPosition(Startp + (end.position() - Startp) * t);
    Item->transform().setRotation(blendRotations(StartR, end.rotation(), t));
}

// The marker's way out, reached directly and through queued calls; the first test makes a late
// second call harmless. NextParticle takes precedence over needcomp, and with neither set the
// marker just goes.
void DirectionCheckpoint::f_NextParticle() {
    if (isDestroyed()) return;
    if (!NextParticle && needcomp) completeLevelAfter(*this, needcomptime);
    else if (NextParticle) NextParticle->setActive(true);
    // Undoes brushTask: the model returns to its parent's origin with the identity rotation (w
    // comes first). mainModel is still empty when no task ran and none was set in the scene, hence
    // the check.
    if (BrushAnim && mainModel) {
        mainModel->transform().setLocalPosition({0, 0, 0});
        mainModel->transform().setLocalRotation({1, 0, 0, 0});
        mainModel->require<engine::Animator>().ApplyRootMotion = false;
    }
    m_offer.withdraw(ActionButton, OnWithdraw::Unbind);
    if (oven) GM->Oven->require<engine::Animator>().setBool("open", false);
    world().destroy(object());
}

// On before off, so an object in both lists ends up off. Calling it again gives the same result.
void DirectionCheckpoint::ItemChange() {
    for (const auto& o : OnItems) o->setActive(true);
    for (const auto& o : OffItems) o->setActive(false);
}

void DirectionCheckpoint::f_FadeOn() {
    if (forexercise) setFollowYaw(camera_x_val);
    GM->FadeImage->object().setActive(true);
    if (Fadetextbool) {
        invoke("ShowFadetext", kCaptionAfterFadeImage);
        // The text is filled in now but stays hidden until ShowFadetext, when the image already
        // covers the screen.
        GM->FadeWalaText->setText(FadetextStatment);
        GM->HideTopButtons();
    }
}

void DirectionCheckpoint::ShowFadetext() {
    GM->FadeWalaText->object().setActive(true);
    if (WashSound) {
        if (auto* source = getComponent<engine::AudioSource>()) source->playOneShot(WashSound, kWashVolume);
        else GM->Playsound(WashSound);
    }
    // Moves her while the image is up, keeping her rotation. f_FadeOn queues this method only with
    // Fadetextbool, so on that route SetPosition needs it as well.
    if (SetPosition) {
        Player->setActive(false);
        Player->transform().setPosition(pos->transform().position());
        Player->setActive(true);
    }
}

void DirectionCheckpoint::f_FadeOff() {
    GM->FadeImage->object().setActive(false);
    if (Fadetextbool) {
        GM->FadeWalaText->object().setActive(false);
        // Emptied as well as hidden, so the shared text does not carry this caption into a later
        // fade.
        GM->FadeWalaText->setText("");
        GM->ShowTopButtons();
    }
}

// Takes away only the caption; the image and the top buttons stay as they are, unlike in
// f_FadeOff.
void DirectionCheckpoint::OffFadeText() {
    if (!Fadetextbool) return;
    GM->FadeWalaText->object().setActive(false);
    GM->FadeWalaText->setText("");
}

// Has no parameters so that it can be queued by name; DropValue carries the argument for CarExit.
void DirectionCheckpoint::DropWait() { GM->object().require<CarInteraction>().CarExit(DropValue); }
void DirectionCheckpoint::Againunfreeze() { GM->UnFreezPlayerCar(); }

void DirectionCheckpoint::DrivingControlsBack() {
    // Only while she still drives: got out during the stop, she walks without the car's buttons.
    auto* car = GM->object().getComponent<CarInteraction>();
    if (car && car->driving()) GM->DrivingCanvas->setEnabled(true);
}
void DirectionCheckpoint::p() { Model->require<engine::Animator>().play(clipName(otherAnim)); }

}  // namespace game

using game::DirectionCheckpoint;
// m_tasked, m_carHandled and check are not registered, so they start from the values in the
// header.
VELMORRA_REGISTER(DirectionCheckpoint) {
    VELMORRA_FIELD(GM);
    VELMORRA_FIELD(FadeOn);
    VELMORRA_FIELD(Fadetextbool);
    VELMORRA_FIELD(OnObject);
    VELMORRA_FIELD(Justtrigger);
    VELMORRA_FIELD(oven);
    VELMORRA_FIELD(Justtrigger_on_off);
    VELMORRA_FIELD(Success);
    VELMORRA_FIELD(JustStop);
    VELMORRA_FIELD(ChangeAnimatorLayer);
    VELMORRA_FIELD(singlehand);
    VELMORRA_FIELD(eat);
    VELMORRA_FIELD(EnterCar);
    VELMORRA_FIELD(ExitCar);
    VELMORRA_FIELD(dropWait);
    VELMORRA_FIELD(OpenStationDoor);
    VELMORRA_FIELD(CloseStationDoor);
    VELMORRA_FIELD(SetRotation);
    VELMORRA_FIELD(SetPosition);
    VELMORRA_FIELD(pos);
    VELMORRA_FIELD(JoystickOff);
    VELMORRA_FIELD(Run);
    VELMORRA_FIELD(Almari);
    VELMORRA_FIELD(runingfalse);
    VELMORRA_FIELD(ps);
    VELMORRA_FIELD(needcomp);
    VELMORRA_FIELD(needcomptime);
    VELMORRA_FIELD(DropValue);
    VELMORRA_FIELD(NextParticle);
    VELMORRA_FIELD(Player);
    VELMORRA_FIELD(mainModel);
    VELMORRA_FIELD(ChangePlayerPosition);
    VELMORRA_FIELD(OnItems);
    VELMORRA_FIELD(OffItems);
    VELMORRA_FIELD(ActionAnim);
    VELMORRA_FIELD(BrushAnim);
    VELMORRA_FIELD(ActionButton);
    VELMORRA_FIELD(FadetextStatment);
    VELMORRA_FIELD(EatSound);
    VELMORRA_FIELD(WashSound);
    VELMORRA_FIELD(NeedLerp);
    VELMORRA_FIELD(Startlerp);
    VELMORRA_FIELD(Item);
    VELMORRA_FIELD(Startp);
    VELMORRA_FIELD(Endp);
    VELMORRA_FIELD(StartR);
    VELMORRA_FIELD(TotalTime);
    // Not reset when the glide begins: with a scene value of 0.5 and a TotalTime of 1 the item
    // would start halfway.
    VELMORRA_FIELD(TimePassed);
    VELMORRA_FIELD(forexercise);
    VELMORRA_FIELD(camera_x_val);
    VELMORRA_FIELD(changeangle_on_action);
    VELMORRA_FIELD(Cameralerp);
    VELMORRA_FIELD(endp);
    VELMORRA_FIELD(time_for_lerp);
    VELMORRA_FIELD(otherModel);
    VELMORRA_FIELD(TIME);
    VELMORRA_FIELD(otherAnim);
    VELMORRA_FIELD(Model);
    VELMORRA_METHOD(CheckPointTask);
    VELMORRA_METHOD(Task);
    VELMORRA_METHOD(ItemChange);
    VELMORRA_METHOD(f_FadeOn);
    VELMORRA_METHOD(f_FadeOff);
    VELMORRA_METHOD(f_NextParticle);
    VELMORRA_METHOD(ShowFadetext);
    VELMORRA_METHOD(DropWait);
    VELMORRA_METHOD(Againunfreeze);
    VELMORRA_METHOD(DrivingControlsBack);
    VELMORRA_METHOD(OffFadeText);
    VELMORRA_METHOD(p);
}
