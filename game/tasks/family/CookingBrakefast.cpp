/*
 * Offers the action button inside the trigger and, once pressed, plays a timed cooking scene.
 * WashHand moves the view to ActionCamera and starts three clocks: the fade at 6 s, AfterFade at 7
 * s, and the Brakefast routine, whose waits also add up to 7 s. The routine's last step and
 * AfterFade touch different items, so their order within that moment doesn't matter. AfterFade
 * restores the view, lights the next marker and removes this object 2 s later.
 */
#include "game/tasks/family/CookingBrakefast.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/ui/CanvasGroup.h"
#include "game/tasks/family/FamilyTaskSupport.h"

namespace game {

namespace {
constexpr float kFadeAfter = 6.0f;
constexpr float kDoneAfter = 7.0f;
constexpr float kGoneAfter = 2.0f;
}  // namespace

void CookingBrakefast::onTriggerEnter(const engine::Contact& other) {
    // One binding however often she comes back: one press cooks once.
    if (other.compareTag("Player") && !m_cooking) m_offer.offer(*this, ActionButton, &CookingBrakefast::WashHand);
}

void CookingBrakefast::onTriggerExit(const engine::Contact& other) {
    if (other.compareTag("Player")) m_offer.withdraw(ActionButton, OnWithdraw::KeepBindings);
}

void CookingBrakefast::WashHand() {
    // m_cooking is never cleared, so the task runs once; onTriggerEnter reads the same flag and
    // stops offering the button.
    if (m_cooking) return;
    m_cooking = true;
    family::hideButton(ActionButton);
    GM->HideTopButtons();
    family::item(OffItems, 0).setActive(false);
    mainModel->require<engine::Animator>().setLayerWeight(Anim_LayerNo, 1.0f);
    family::item(OnItems, 0).setActive(true);
    // The new camera is switched on before the old one goes off, so one of the two is active
    // throughout; AfterFade keeps the same order on the way back.
    ActionCamera->object().setActive(true);
    MainCamera->object().setActive(false);
    // The audio source is required only when a clip is set, so a silent marker can do without one.
    if (ActionSound) require<engine::AudioSource>().playOneShot(ActionSound, 1.0f);
    GM->invoke("ImageFade", kFadeAfter);
    invoke("AfterFade", kDoneAfter);
    family::hideMarkerLook(object());
    startRoutine(Brakefast());
}

// The minimap is hidden through the group alpha of its parent; a minimap that sits straight on its
// canvas is given a group of its own, so hiding it never fades the whole interface.
void CookingBrakefast::setMinimapAlpha(float alpha) const {
    engine::Object& minimap = GM->MiniMap->object();
    engine::Transform* parent = minimap.transform().parent();
    engine::CanvasGroup* group = parent ? parent->object().getComponent<engine::CanvasGroup>() : nullptr;
    if (!group) group = minimap.getComponent<engine::CanvasGroup>();
    // A group added when the minimap is hidden is found by the lookup above when it is shown
    // again, so both calls change the same alpha.
    if (!group) group = &minimap.addComponent<engine::CanvasGroup>();
    group->setAlpha(alpha);
}

// Counted from the press, item 2 appears at 2 s, item 3 at 4 s, and at 7 s item 4 gives way to
// item 5 as the minimap returns. OnItems therefore needs at least six entries, or family::item
// throws partway through the scene.
engine::Routine CookingBrakefast::Brakefast() {
    co_await engine::waitSeconds(2.0f);
    setMinimapAlpha(0.0f);
    family::item(OnItems, 2).setActive(true);
    co_await engine::waitSeconds(2.0f);
    family::item(OnItems, 3).setActive(true);
    co_await engine::waitSeconds(3.0f);
    family::item(OnItems, 4).setActive(false);
    family::item(OnItems, 5).setActive(true);
    setMinimapAlpha(1.0f);
}

void CookingBrakefast::AfterFade() {
    // The item WashHand hid comes back only if ID has reached the current progress: with progress
    // 3, an ID of 3 shows it and an ID of 2 leaves it hidden.
    if (GM->ID >= GM->CurrentModeProgress()) family::item(OffItems, 0).setActive(true);
    // The layer raised for cooking is the one lowered, whatever the scene set it to.
    mainModel->require<engine::Animator>().setLayerWeight(Anim_LayerNo, 0.0f);
    MainCamera->object().setActive(true);
    ActionCamera->object().setActive(false);
    GM->ShowCanvas();
    GM->ShowTopButtons();
    NextParticle->setActive(true);
    family::item(OnItems, 0).setActive(false);
    family::item(OnItems, 2).setActive(false);
    family::item(OnItems, 3).setActive(false);
    // The delay puts removal about 9 s after the press, leaving the routine time to finish its
    // last step at 7 s.
    world().destroy(object(), kGoneAfter);
}

}  // namespace game

using game::CookingBrakefast;
VELMORRA_REGISTER(CookingBrakefast) {
    VELMORRA_FIELD(GM);
    VELMORRA_FIELD(ActionButton);
    VELMORRA_FIELD(Anim_LayerNo);
    VELMORRA_FIELD(mainModel);
    VELMORRA_FIELD(NextParticle);
    VELMORRA_FIELD(OnItems);
    VELMORRA_FIELD(OffItems);
    VELMORRA_FIELD(MainCamera);
    VELMORRA_FIELD(ActionCamera);
    VELMORRA_FIELD(ActionSound);
    VELMORRA_METHOD(WashHand);
    VELMORRA_METHOD(AfterFade);
}
