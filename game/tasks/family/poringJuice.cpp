/*
 * Runs a two-press task on one shared button. Entering the trigger offers SetCamera; that press
 * swaps the cameras and rebinds the button to Addjuice, whose routine shows the juice and
 * schedules AfterFade. AfterFade undoes the camera swap, brings the interface back and destroys
 * the task's object. m_closeUp and m_pouring are set once and never cleared, so neither step can
 * repeat.
 */
#include "game/tasks/family/poringJuice.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsEvents.h"
#include "game/tasks/family/FamilyTaskSupport.h"

namespace game {

namespace {
constexpr float kJuiceAfter = 1.0f;
constexpr float kBackAfterJuice = 2.5f;
}  // namespace

void poringJuice::onTriggerEnter(const engine::Contact& other) {
    if (other.compareTag("Player") && !m_closeUp) m_offer.offer(*this, ActionButton, &poringJuice::SetCamera);
}

// Once the close-up is on, the button carries Addjuice, so leaving the trigger must not take it
// away.
void poringJuice::onTriggerExit(const engine::Contact& other) {
    if (other.compareTag("Player") && !m_closeUp) m_offer.withdraw(ActionButton, OnWithdraw::KeepBindings);
}

void poringJuice::SetCamera() {
    if (m_closeUp) return;
    m_closeUp = true;
    family::hideButton(ActionButton);
    GM->HideTopButtons();
    ActionCamera->object().setActive(true);
    MainCamera->object().setActive(false);
    // SetCamera's binding has to go first, or the second press would call both handlers.
    ActionButton->OnClick.removeAllListeners();
    engine::Ref<poringJuice> self = this;
    ActionButton->OnClick.addListener(*this, [self] { self->Addjuice(); });
    ActionButton->object().setActive(true);
}

void poringJuice::Addjuice() {
    // The second press pours once; the bottle is not tipped again.
    if (m_pouring) return;
    m_pouring = true;
    startRoutine(startadding());
    ActionButton->object().setActive(false);
}

engine::Routine poringJuice::startadding() {
    Juice_bottle->require<engine::Animator>().setEnabled(true);
    co_await engine::waitSeconds(kJuiceAfter);
    Juice->setActive(true);
    // The delay counts from the juice appearing, so AfterFade runs about 1.0 + 2.5 = 3.5 s after
    // the second press.
    invoke("AfterFade", kBackAfterJuice);
}

void poringJuice::AfterFade() {
    MainCamera->object().setActive(true);
    ActionCamera->object().setActive(false);
    GM->ShowCanvas();
    GM->ShowTopButtons();
    NextParticle->setActive(true);
    // The shared action button keeps no binding to a task that is over.
    ActionButton->OnClick.removeAllListeners();
    world().destroy(object());
}

}  // namespace game

using game::poringJuice;
VELMORRA_REGISTER(poringJuice) {
    VELMORRA_FIELD(GM);
    VELMORRA_FIELD(ActionButton);
    VELMORRA_FIELD(NextParticle);
    VELMORRA_FIELD(Juice_bottle);
    VELMORRA_FIELD(Juice);
    VELMORRA_FIELD(MainCamera);
    VELMORRA_FIELD(ActionCamera);
    VELMORRA_METHOD(SetCamera);
    VELMORRA_METHOD(Addjuice);
    VELMORRA_METHOD(AfterFade);
}
