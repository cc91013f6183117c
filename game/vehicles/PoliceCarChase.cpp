/*
 * Turns trigger contacts with colliders tagged PlayerCar into counted hits, and wins the level
 * when health runs out. Enter and exit events maintain m_touching, and b_Hit is armed again only
 * when that list is empty, so a car with several colliders scores once per arrival. TakeDamage
 * then lowers health, updates the bar and, at zero or below, latches m_won and starts the ending
 * through GM.
 */
#include "game/vehicles/PoliceCarChase.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/kits/AICarController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"
#include "game/core/GameManager.h"

namespace game {

namespace {
// A collider switched off or destroyed inside the volume leaves it without an exit event.
bool gone(const engine::Ref<engine::Collider>& c) { return !c || !c->isActiveAndEnabled(); }
}  // namespace

void PoliceCarChase::onTriggerEnter(const engine::Contact& other) {
    if (!other.compareTag("PlayerCar")) return;
    // Colliders that vanished without an exit event are dropped before deciding whether this is a
    // first contact; otherwise a stale entry would block later hits.
    if (!m_touching.empty()) {
        std::erase_if(m_touching, gone);
        if (m_touching.empty()) b_Hit = true;
    }
    const bool first = m_touching.empty();
    m_touching.push_back(other.collider);
    if (!first || !b_Hit) return;
    b_Hit = false;
    // At the default health of 100, the first ram leaves 50 and a half-full bar, and the second
    // wins.
    TakeDamage(50);
}

void PoliceCarChase::onTriggerExit(const engine::Contact& other) {
    if (!other.compareTag("PlayerCar")) return;
    auto at = std::find(m_touching.begin(), m_touching.end(), other.collider);
    if (at != m_touching.end()) m_touching.erase(at);
    // Pruning here too lets the last real exit arm the next hit even if another collider was
    // disabled inside.
    std::erase_if(m_touching, gone);
    if (m_touching.empty()) b_Hit = true;
}

void PoliceCarChase::TakeDamage(int damageAmount) {
    // A stopped getaway car is not won a second time by another ram.
    if (m_won) return;
    health -= static_cast<float>(damageAmount);
    if (CarBarBackground) CarBarBackground->object().setActive(true);
    CarHealthBar->setFillAmount(health / MaxHealth);
    if (GameManager* gm = GameManager::Instance.get()) gm->Playsound(gm->hit);
    if (health > 0.0f) return;
    // Set before the ending starts, so further calls return at the top and cannot repeat it.
    m_won = true;
    if (CarBarBackground) {
        CarHealthBar->setFillAmount(0.0f);
        CarHealthBar->object().setActive(false);
    }
    if (auto* driver = object().getComponent<engine::AICarController>()) driver->setEnabled(false);
    if (auto* body = object().getComponent<engine::Rigidbody>()) body->Drag = 2.0f;
    GM->LevelComplete();
    endscene->setActive(true);
    GM->invoke("ShowSuccessBox", 4.0f);
    GM->DrivingCanvas->setEnabled(false);
    GM->HideCanvas();
}

}  // namespace game

using game::PoliceCarChase;
VELMORRA_REGISTER(PoliceCarChase) {
    VELMORRA_FIELD(GM);
    VELMORRA_FIELD(b_Hit);
    VELMORRA_FIELD(CarHealthBar);
    VELMORRA_FIELD(CarBarBackground);
    VELMORRA_FIELD(health);
    VELMORRA_FIELD(MaxHealth);
    VELMORRA_FIELD(endscene);
    VELMORRA_METHOD(TakeDamage);
}
