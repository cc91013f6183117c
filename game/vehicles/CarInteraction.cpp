/*
 * Moves the game between walking and driving by switching the same set of objects one way and
 * back. Entry is split in two: CarEnter checks the request and starts the fade, and a delayed call
 * to AfterFadeEnter does the switch. Exit, whether asked for or forced by the loss of the car,
 * ends in AfterFadeExit. Two flags, one for the fade and one for sitting in the car, decide which
 * requests are accepted, and the car's last placement is recorded while she drives.
 */
#include "game/vehicles/CarInteraction.h"

#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/kits/MinimapController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerCar.h"

namespace game {

namespace {

// Beside the driver's door when the scene has no drop point to offer.
constexpr float kBesideTheCar = 2.2f;

void pointMinimapAt(GameManager& gm, const engine::ObjectRef& followed) {
    if (auto* minimap = gm.MiniMap->object().getComponent<engine::MinimapController>()) minimap->setTarget(followed);
}

// Only the heading of a placement: a car on its side must not put her down on her side.
glm::quat upright(const glm::quat& rotation) {
    const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
    // A car pointing straight up or down has no heading to take, so a default one is used.
    // Otherwise a forward of (1, 0, 0) gives a yaw of 90 degrees.
    if (glm::length(glm::vec2(forward.x, forward.z)) < 1e-4f) return glm::quat(1, 0, 0, 0);
    const float yaw = std::atan2(forward.x, forward.z);
    return glm::angleAxis(yaw, glm::vec3(0, 1, 0));
}

}  // namespace

// Assumes a level controller exists; usableCar does its own lookup because it must be able to
// answer null.
GameManager& CarInteraction::controller() const { return GM ? *GM : *GameManager::Instance; }

engine::Object* CarInteraction::usableCar() const {
    GameManager* gm = GM ? GM.get() : GameManager::Instance.get();
    if (!gm) return nullptr;
    engine::Object* car = gm->PlayerVehicle.get();
    return car && car->activeInHierarchy() ? car : nullptr;
}

void CarInteraction::onUpdate() {
    if (!m_inCar) return;
    GameManager& gm = controller();
    if (engine::Object* car = gm.PlayerVehicle.get()) {
        m_lastCarPosition = car->transform().position();
        m_lastCarRotation = car->transform().rotation();
        return;
    }
    // The car was destroyed with her in it: she must not stay hidden in a car that is gone.
    engine::Log::warning("CarInteraction: the car is gone while she was driving; she gets out where it was");
    // Clears the in-car flag, so this branch runs once per loss.
    AfterFadeExit(0);
}

void CarInteraction::CarEnter() {
    if (m_inCar || m_entering) {
        engine::Log::debug("CarInteraction: already in the car");
        return;
    }
    if (!usableCar()) {
        engine::Log::warning("CarInteraction: there is no car in this level to get into; she stays on foot");
        return;
    }
    GameManager& gm = controller();
    gm.CarIn->object().setActive(false);
    gm.HideTopButtons();
    gm.ImageFade();
    // Turns away a second request while the fade runs; AfterFadeEnter clears it.
    m_entering = true;
    invoke("AfterFadeEnter", 1.0f);
}

void CarInteraction::AfterFadeEnter() {
    // Cleared before the car check, or the early return would leave later CarEnter calls refused.
    m_entering = false;
    GameManager& gm = controller();
    gm.ShowTopButtons();
    // Looked up again, since a second has passed since CarEnter checked it.
    engine::Object* car = usableCar();
    if (!car) {
        // The car went during the fade: she stays on foot, with her controls.
        engine::Log::warning("CarInteraction: the car is gone; she stays on foot");
        return;
    }
    // Undoes the FreezeAll that AfterFadeExit sets; without it a car she has once left would not
    // move again.
    if (auto* body = car->getComponent<engine::Rigidbody>()) body->setConstraints(engine::RigidbodyConstraints::None);
    gm.SirenButton->object().setActive(true);
    gm.Player->setActive(false);
    gm.MainCamera->object().setActive(false);
    gm.CarCamera->setActive(true);
    gm.DrivingCanvas->setEnabled(true);
    pointMinimapAt(gm, car);
    gm.HideGameGUI();
    m_inCar = true;
    // Recorded here too, in case the car is destroyed before the next onUpdate.
    m_lastCarPosition = car->transform().position();
    m_lastCarRotation = car->transform().rotation();
}

void CarInteraction::CarExit(int val) {
    if (!m_inCar) {
        engine::Log::debug("CarInteraction: she is not in the car");
        return;
    }
    controller().CarOut->object().setActive(false);
    AfterFadeExit(val);
}

void CarInteraction::placeAtDropPoint(int val) {
    GameManager& gm = controller();
    engine::Object* car = gm.PlayerVehicle.get();
    glm::vec3 position;
    glm::quat rotation;
    const bool inRange = val >= 0 && val < static_cast<int>(PlayerDropPosition.size());
    // Null both for an index outside the list, such as -1, and for a valid index whose object is
    // unset or gone; only the first is logged as an error.
    if (engine::Object* drop = inRange ? PlayerDropPosition[static_cast<std::size_t>(val)].get() : nullptr) {
        position = drop->transform().position();
        rotation = drop->transform().rotation();
    } else {
        // A drop index the scene does not have (or whose point went with the car): beside the car, not hidden.
        if (!inRange)
            engine::Log::error("CarInteraction on \"" + object().path() + "\": PlayerDropPosition has no entry " +
                               std::to_string(val) + " (it has " + std::to_string(PlayerDropPosition.size()) +
                               "); she gets out beside the car");
        const glm::vec3 carAt = car ? car->transform().position() : m_lastCarPosition;
        rotation = car ? car->transform().rotation() : m_lastCarRotation;
        // Steps along the car's own negative X: a car at x 10 with no rotation puts her at x 7.8.
        position = carAt - (rotation * glm::vec3(1, 0, 0)) * kBesideTheCar;
    }
    gm.Player->transform().setPosition(position);
    gm.Player->transform().setRotation(upright(rotation));
}

void CarInteraction::putPlayerBesideCar() { placeAtDropPoint(0); }

void CarInteraction::AfterFadeExit(int val) {
    GameManager& gm = controller();
    // Placed before she is activated, so she appears at the new spot rather than where she got in.
    placeAtDropPoint(val);
    if (gm.sirenAudiosource) gm.sirenAudiosource->setEnabled(false);
    // There is no car left to freeze when onUpdate calls this after its loss.
    if (engine::Object* car = gm.PlayerVehicle.get()) {
        if (auto* body = car->getComponent<engine::Rigidbody>())
            body->setConstraints(engine::RigidbodyConstraints::FreezeAll);
        setCarThrottle(*car, 0.0f);
    }
    gm.SirenButton->object().setActive(false);
    gm.Player->setActive(true);
    gm.MainCamera->object().setActive(true);
    gm.CarCamera->setActive(false);
    gm.DrivingCanvas->setEnabled(false);
    pointMinimapAt(gm, gm.Player);
    gm.ShowGameGUI();
    m_inCar = false;
}

void CarInteraction::setDoor(bool open) {
    if (auto* animator = StationDoor->getComponent<engine::Animator>()) animator->setBool("Open", open);
    else engine::Log::warning("CarInteraction: the station door \"" + StationDoor->path() + "\" has no animator");
}

void CarInteraction::StationDoorOpen() { setDoor(true); }
void CarInteraction::StationDoorClose() { setDoor(false); }

void CarInteraction::f_FadeImageOn() { controller().FadeImage->object().setActive(true); }
void CarInteraction::f_FadeImageOff() { controller().FadeImage->object().setActive(false); }

}  // namespace game

using game::CarInteraction;
VELMORRA_REGISTER(CarInteraction) {
    VELMORRA_FIELD(GM);
    VELMORRA_FIELD(StationDoor);
    VELMORRA_FIELD(PlayerDropPosition);
    VELMORRA_METHOD(CarEnter);
    // CarEnter reaches this one by name through invoke, so renaming the method means changing that
    // string too.
    VELMORRA_METHOD(AfterFadeEnter);
    VELMORRA_METHOD(CarExit);
    VELMORRA_METHOD(AfterFadeExit);
    VELMORRA_METHOD(StationDoorOpen);
    VELMORRA_METHOD(StationDoorClose);
    VELMORRA_METHOD(f_FadeImageOn);
    VELMORRA_METHOD(f_FadeImageOff);
}
