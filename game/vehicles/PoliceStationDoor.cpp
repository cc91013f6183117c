/*
 * Runs a timed stop when a PlayerCar collider enters the trigger, then activates the next object
 * and destroys its own. The entry freezes the car, hides the driving canvas and the marker, and
 * starts one of two coroutines, chosen by School. Both switch cameras, wait, restore the driving
 * view, and schedule the unfreeze after 0.5 s and f_NextParticle after 1 s. This object must stay
 * alive until that last call, as the sequence and its final step belong to it.
 */
#include "game/vehicles/PoliceStationDoor.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "game/core/GameManager.h"

namespace game {

namespace {
void setAll(const std::vector<engine::ObjectRef>& objects, bool active) {
    for (const auto& o : objects) o->setActive(active);
}
}  // namespace

void PoliceStationDoor::onTriggerEnter(const engine::Contact& other) {
    if (!other.compareTag("PlayerCar")) return;
    // The car stays in the volume while it is placed and freed; one stop per marker.
    if (m_stopped) return;
    m_stopped = true;
    GameManager& gm = *GameManager::Instance;
    gm.FreezPlayerCar();
    gm.DrivingCanvas->setEnabled(false);
    HideThisParticle();
    startRoutine(School ? schoolSequence() : doorSequence());
}

void PoliceStationDoor::HideThisParticle() {
    if (auto* particles = object().getComponent<engine::ParticleSystem>()) particles->stop();
    // Only the first child is switched off, not this object, which still has the sequence to run.
    if (engine::Transform* visual = transform().child(0)) visual->object().setActive(false);
}

void PoliceStationDoor::setKinematic(bool kinematic) const {
    if (!Car) return;
    if (auto* body = Car->getComponent<engine::Rigidbody>()) body->IsKinematic = kinematic;
}

// Counted from the entry: the door camera takes over at 1 s, the door opens at 2 s, driving view
// returns at 4 s, the car is unfrozen at 4.5 s and the marker is replaced at 5 s.
engine::Routine PoliceStationDoor::doorSequence() {
    co_await engine::waitSeconds(1.0f);
    GameManager& gm = *GameManager::Instance;
    DoorCamera->object().setActive(true);
    gm.CarCamera->setActive(false);
    gm.DrivingCanvas->setEnabled(false);
    if (Car) {
        // Kinematic first, so that physics forces do not push the car while it is placed and the
        // door opens; it is undone before the car is unfrozen.
        setKinematic(true);
        Car->transform().setPosition(carposition->transform().position());
        Car->transform().setRotation(carposition->transform().rotation());
    }
    co_await engine::waitSeconds(1.0f);
    if (auto* animator = StationDoor->getComponent<engine::Animator>()) animator->setBool("Open", true);
    else engine::Log::warning("PoliceStationDoor: the station door \"" + StationDoor->path() + "\" has no animator");
    co_await engine::waitSeconds(2.0f);
    // The manager is looked up again after the waits, so no reference is held across a suspension.
    GameManager& after = *GameManager::Instance;
    after.CarCamera->setActive(true);
    after.DrivingCanvas->setEnabled(true);
    DoorCamera->object().setActive(false);
    after.invoke("UnFreezPlayerCar", 0.5f);
    setKinematic(false);
    invoke("f_NextParticle", 1.0f);
}

// Drop and Pick are independent: both lists change if both flags are set, and a list whose flag is
// false is left as it is.
void PoliceStationDoor::showChildren(bool shown) const {
    if (Drop) setAll(Dropchilds, shown);
    if (Pick) setAll(Pickchilds, shown);
}

// Unlike the door stop, this leaves the car where it halted. The school camera runs from 1 s to 5
// s after the entry, and the marker is replaced at 6 s.
engine::Routine PoliceStationDoor::schoolSequence() {
    co_await engine::waitSeconds(1.0f);
    GameManager& gm = *GameManager::Instance;
    gm.hideuper();
    Schoolcamera->object().setActive(true);
    gm.CarCamera->setActive(false);
    showChildren(true);
    co_await engine::waitSeconds(4.0f);
    GameManager& after = *GameManager::Instance;
    after.CarCamera->setActive(true);
    after.DrivingCanvas->setEnabled(true);
    after.showuper();
    showChildren(false);
    Schoolcamera->object().setActive(false);
    after.invoke("UnFreezPlayerCar", 0.5f);
    invoke("f_NextParticle", 1.0f);
    if (onpolice) ps->setActive(true);
}

void PoliceStationDoor::f_NextParticle() {
    NextParticle->setActive(true);
    // Destroying the marker comes last, once its successor is active.
    world().destroy(object());
}

}  // namespace game

using game::PoliceStationDoor;
VELMORRA_REGISTER(PoliceStationDoor) {
    VELMORRA_FIELD(NextParticle);
    VELMORRA_FIELD(StationDoor);
    VELMORRA_FIELD(DoorCamera);
    VELMORRA_FIELD(carposition);
    VELMORRA_FIELD(Car);
    VELMORRA_FIELD(School);
    VELMORRA_FIELD(Schoolcamera);
    VELMORRA_FIELD(Drop);
    VELMORRA_FIELD(Dropchilds);
    VELMORRA_FIELD(Pick);
    VELMORRA_FIELD(Pickchilds);
    VELMORRA_FIELD(onpolice);
    VELMORRA_FIELD(ps);
    VELMORRA_METHOD(HideThisParticle);
    VELMORRA_METHOD(f_NextParticle);
}
