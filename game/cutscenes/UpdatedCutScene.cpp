/*
 * Plays one cutscene and then hands over. StartAfterFade sets up the cameras, starts sceneSequence
 * and binds the shared skip button, while onUpdate moves the camera independently of the caption.
 * sceneSequence types the text, waits SceneTime and picks one ending, testing MergeScene first,
 * then StartSceneInstruction, then MiddleScene; with none set the object stays. A skip sets
 * m_skipping, which sceneSequence checks after the caption and after each ending's fade, and
 * skipSequence finishes in its place. Both routes share applyEndLists, which acts once per
 * cutscene.
 */
#include "game/cutscenes/UpdatedCutScene.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene3d/Camera.h"
#include "engine/services/DeviceServices.h"
#include "engine/ui/Canvas.h"
#include "game/vehicles/CarInteraction.h"

namespace game {

namespace svc = engine::services;

namespace {

constexpr float kLetterInterval = 0.04f;
constexpr float kFadeCover = 1.0f;  // the fade's cover is up after this long

void setAll(const std::vector<engine::ObjectRef>& objects, bool active) {
    for (const auto& o : objects) o->setActive(active);
}

// The captions are UTF-8; a letter is typed whole, never cut between its bytes.
std::size_t utf8LetterLength(const std::string& text, std::size_t at) {
    // The lead byte tells the length: 0xC3 gives 2, 0xE2 gives 3. A stray continuation byte (0x80
    // to 0xBF) stays at 1, so the result is at least 1 and the typing loop moves on.
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    // A malformed sequence is typed byte by byte rather than swallowing what follows.
    for (std::size_t i = 1; i < length; ++i) {
        // Continuation bytes have the top bits 10, which is what the mask 0xC0 against 0x80 tests;
        // the size check keeps a letter cut off at the end of the text from being read past it.
        if (at + i >= text.size() || (static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

void setSleepTimeout(engine::World& world, svc::SleepTimeout timeout) {
    // Without a device service the request is dropped and the cutscene plays on.
    if (auto* device = world.service<svc::DeviceServices>()) device->setSleepTimeout(timeout);
}

}  // namespace

void UpdatedCutScene::onStart() {
    // The screen is kept awake until letScreenSleep, which the on-foot instruction ending and the
    // skip call.
    setSleepTimeout(world(), svc::SleepTimeout::NeverSleep);
    GM = world().findComponent<GameManager>();
    if (!startFade) {
        StartAfterFade();
        return;
    }
    GM->ImageFade();
    invoke("StartAfterFade", kFadeCover);
    // The cutscene camera stays off until the fade covers the screen, so the cut to it is hidden;
    // StartAfterFade turns it on again.
    Camera->setActive(false);
}

void UpdatedCutScene::StartAfterFade() {
    Camera->setActive(true);
    // A middle scene leaves the two gameplay cameras as they are.
    if (!MiddleScene) {
        GM->MainCamera->object().setActive(false);
        GM->CarCamera->setActive(false);
    }
    startRoutine(sceneSequence());
    if (!noskip) {
        // The controller's button replaces whatever was set in this field.
        skip = GM->SkipButton;
        skip->object().setActive(true);
        // The listener holds a reference instead of a bare `this`, so it can tell whether the
        // cutscene still exists when the button is pressed.
        engine::Ref<UpdatedCutScene> self = this;
        // A cutscene that has ended leaves its binding behind on the shared
        // button only until it is destroyed; the check covers the frame between.
        m_skipBinding = skip->OnClick.addListener([self] {
            if (self && !self->isDestroyed()) self->SkipAllScenes();
        });
        m_skipBound = true;
    }
}

void UpdatedCutScene::onUpdate() {
    if (!Camera) return;
    engine::Transform& camera = Camera->transform();
    // Aiming comes before the StillCamera return, so a camera that holds its place can still turn
    // to follow something.
    if (CameraLookAt) camera.lookAt(CameraLookAt->transform().position());
    if (StillCamera) return;
    // An exponential approach: about 63 % of the way in SceneTime, never quite there; 0 jumps.
    const float dt = world().time().deltaTime();
    // With SceneTime 2 and frames of 0.02 s, each frame covers 1 % of the distance left, so after
    // 100 frames about 37 % remains.
    const float t = SceneTime > 0.0f ? std::clamp(dt / SceneTime, 0.0f, 1.0f) : 1.0f;
    const glm::vec3 from = camera.position();
    camera.setPosition(from + (FinalPoint->transform().position() - from) * t);
}

void UpdatedCutScene::onDestroy() {
    // The button is shared and can outlive this cutscene, so the listener must be taken off; the
    // flag skips this when none was added.
    if (m_skipBound && skip) skip->OnClick.removeListener(m_skipBinding);
    m_skipBound = false;
}

engine::Routine UpdatedCutScene::sceneSequence() {
    applyStartLists();
    if (TextString.empty()) {
        co_await engine::waitSeconds(SceneTime);
    } else {
        CutSceneText->setText("");
        CutScenePanel->object().setActive(true);
        for (std::size_t at = 0; at < TextString.size();) {
            const std::size_t length = utf8LetterLength(TextString, at);
            // The shown text grows by one whole letter per step: 50 letters take about 2 s, and
            // SceneTime is waited on top of that.
            CutSceneText->setText(CutSceneText->text() + TextString.substr(at, length));
            at += length;
            GM->ButtonClickSound();
            co_await engine::waitSeconds(kLetterInterval);
        }
        co_await engine::waitSeconds(SceneTime);
    }
    if (!TextString.empty()) {
        CutScenePanel->object().setActive(false);
        CutSceneText->setText("");
    }
    // A skip takes over the ending; the chosen ending must not run beside it.
    if (m_skipping) co_return;

    if (MergeScene) {
        GM->ImageFade();
        co_await engine::waitSeconds(kFadeCover);
        // Checked again because a skip can arrive during the fade wait, and then skipSequence does
        // the ending.
        if (m_skipping) co_return;
        MergedScene->setActive(true);
        applyEndLists();
        world().destroy(object());
    } else if (StartSceneInstruction) {
        GM->ImageFade();
        co_await engine::waitSeconds(kFadeCover);
        if (m_skipping) co_return;
        applyEndLists();
        Camera->setActive(false);
        if (PersonCam) {
            GM->PlayerPosiTion();
            if (ShowInfo) GM->ShowInfoBox();
            // A repeat of the call above, which m_endListsApplied turns into a no-op.
            applyEndLists();
            letScreenSleep();
            world().destroy(object());
        }
        if (CarCam) {
            GM->CarCamera->setActive(true);
            applyEndLists();
            GM->ShowInfoBoxCar();
            world().destroy(object());
        }
        applyEndLists();
    } else if (MiddleScene) {
        GM->ImageFade();
        co_await engine::waitSeconds(kFadeCover);
        if (m_skipping) co_return;
        if (PersonCam) GM->MainCamera->object().setActive(true);
        if (CarCam) GM->CarCamera->setActive(true);
        applyEndLists();
        world().destroy(object());
    }
}

void UpdatedCutScene::SkipAllScenes() {
    // Pressed twice, or on a cutscene already on its way out: the first skip stands.
    if (m_skipping) return;
    // Set before anything else, so that sceneSequence stops at its next check and endsInTheCar
    // ignores CarCam.
    m_skipping = true;
    // With a scene time of 0 a moving camera jumps to FinalPoint on its next update, and a caption
    // wait that has not begun yet takes no time.
    SceneTime = 0.0f;
    if (MergeScene) {
        // The merged cutscene will not play, so its lists are applied here to leave the level as
        // it would have.
        forall();
        MergeScene = false;
    }
    StartSceneInstruction = true;
    PersonCam = true;
    skip->object().setActive(false);
    startRoutine(skipSequence());
}

engine::Routine UpdatedCutScene::skipSequence() {
    co_await engine::nextFrame();
    // A skip in the middle of the caption must not leave it on the screen during play.
    if (!TextString.empty()) {
        CutScenePanel->object().setActive(false);
        CutSceneText->setText("");
    }
    // The start lists are applied again before the end lists, so the end lists decide for an
    // object named in both.
    applyStartLists();
    Camera->setActive(false);
    GM->MainCamera->object().setActive(true);
    GM->ShowInfoBox();
    GM->PlayerPosiTion();
    applyEndLists();
    letScreenSleep();
    world().destroy(object());
}

// Applies the lists of the directly following cutscene without activating it. Both enabling lists
// go first, so an object that is also in a disabling list ends up off.
void UpdatedCutScene::forall() {
    auto* next = MergedScene->getComponent<UpdatedCutScene>();
    if (!next) return;
    setAll(next->EnableEnd, true);
    setAll(next->EnableSt, true);
    setAll(next->DisableSt, false);
    setAll(next->DisableEnd, false);
}

void UpdatedCutScene::EnableStart() { setAll(EnableSt, true); }
void UpdatedCutScene::DisableStart() { setAll(DisableSt, false); }
void UpdatedCutScene::EnableLast() { setAll(EnableEnd, true); }
void UpdatedCutScene::DisableLast() { setAll(DisableEnd, false); }

void UpdatedCutScene::applyStartLists() {
    EnableStart();
    DisableStart();
}

void UpdatedCutScene::applyEndLists() {
    // Several endings reach this more than once; the flag keeps a later call from switching
    // objects again after play has resumed.
    if (m_endListsApplied) return;
    m_endListsApplied = true;
    EnableLast();
    // The driving canvas comes back only for a player who is driving: ending on foot
    // with it on would leave the car's buttons on the screen while she walks.
    if (endsInTheCar()) GM->DrivingCanvas->setEnabled(true);
    DisableLast();
}

bool UpdatedCutScene::endsInTheCar() const {
    // A skip ends on foot, so CarCam no longer counts then; a player who is already driving still
    // gets the canvas through the check below.
    if (CarCam && !m_skipping) return true;
    auto* car = GM->object().getComponent<CarInteraction>();
    return car && car->driving();
}

void UpdatedCutScene::letScreenSleep() { setSleepTimeout(world(), svc::SleepTimeout::SystemSetting); }

}  // namespace game

using game::UpdatedCutScene;
VELMORRA_REGISTER(UpdatedCutScene) {
    type.field("GM", &UpdatedCutScene::GM);
    type.field("Camera", &UpdatedCutScene::Camera);
    type.field("FinalPoint", &UpdatedCutScene::FinalPoint);
    type.field("CameraLookAt", &UpdatedCutScene::CameraLookAt);
    type.field("SceneTime", &UpdatedCutScene::SceneTime);
    type.field("StillCamera", &UpdatedCutScene::StillCamera);
    type.field("MergeScene", &UpdatedCutScene::MergeScene);
    type.field("MergedScene", &UpdatedCutScene::MergedScene);
    type.field("StartSceneInstruction", &UpdatedCutScene::StartSceneInstruction);
    type.field("MiddleScene", &UpdatedCutScene::MiddleScene);
    type.field("PersonCam", &UpdatedCutScene::PersonCam);
    type.field("CarCam", &UpdatedCutScene::CarCam);
    type.field("ShowInfo", &UpdatedCutScene::ShowInfo);
    type.field("EnableSt", &UpdatedCutScene::EnableSt);
    type.field("DisableSt", &UpdatedCutScene::DisableSt);
    type.field("EnableEnd", &UpdatedCutScene::EnableEnd);
    type.field("DisableEnd", &UpdatedCutScene::DisableEnd);
    type.field("CutScenePanel", &UpdatedCutScene::CutScenePanel);
    type.field("CutSceneText", &UpdatedCutScene::CutSceneText);
    type.field("TextString", &UpdatedCutScene::TextString);
    type.field("skip", &UpdatedCutScene::skip);
    type.field("noskip", &UpdatedCutScene::noskip);
    type.field("startFade", &UpdatedCutScene::startFade);
    // onStart schedules this method by name, so the string here and the one passed to invoke must
    // match.
    type.method("StartAfterFade", &UpdatedCutScene::StartAfterFade);
    type.method("SkipAllScenes", &UpdatedCutScene::SkipAllScenes);
    type.method("EnableStart", &UpdatedCutScene::EnableStart);
    type.method("DisableStart", &UpdatedCutScene::DisableStart);
    type.method("EnableLast", &UpdatedCutScene::EnableLast);
    type.method("DisableLast", &UpdatedCutScene::DisableLast);
    type.method("forall", &UpdatedCutScene::forall);
}
