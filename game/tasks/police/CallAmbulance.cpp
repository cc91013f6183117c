#include "game/tasks/police/CallAmbulance.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/kits/AICarController.h"
#include "engine/physics/PhysicsEvents.h"
#include "game/core/GameManager.h"

namespace game {

namespace {
constexpr float kNextMarkerAfter = 1.0f;
}

void CallAmbulance::onTriggerEnter(const engine::Contact& other) {
    if (!other.compareTag("Player")) return;
    if (!m_offer.offer(*this, ActionButton, &CallAmbulance::CheckPointTask, OnOffer::ClearThenBind)) CheckPointTask();
}

void CallAmbulance::onTriggerExit(const engine::Contact& other) {
    if (other.compareTag("Player")) m_offer.withdraw(ActionButton, OnWithdraw::KeepBindings);
}

void CallAmbulance::CheckPointTask() {
    GameManager::Instance->HideGameGUI();
    if (ActionButton) ActionButton->object().setActive(false);
    Dialogue_Ok();
}

void CallAmbulance::Dialogue_Ok() {
    // One call: a second press (or a binding left on the scene) sends no second ambulance.
    if (m_called) return;
    m_called = true;
    Dialogue->setActive(false);
    Ambulance->setActive(true);
    Ambulance->require<engine::AICarController>().setEnabled(true);
    object().setActive(false);
    // Delayed calls outlive the deactivation above.
    invoke("OnNext", kNextMarkerAfter);
}

void CallAmbulance::OnNext() {
    NextParticle->setActive(true);
    // The call hid the stick; the next marker is somewhere she has to walk or drive to, so the
    // controls come back with it (left hidden, she could never leave the spot).
    GameManager::Instance->ShowGameGUI();
}

}  // namespace game

using game::CallAmbulance;
VELMORRA_REGISTER(CallAmbulance) {
    VELMORRA_FIELD(NextParticle);
    VELMORRA_FIELD(ActionButton);
    VELMORRA_FIELD(Dialogue);
    VELMORRA_FIELD(Ambulance);
    VELMORRA_METHOD(CheckPointTask);
    VELMORRA_METHOD(Dialogue_Ok);
    VELMORRA_METHOD(OnNext);
}
