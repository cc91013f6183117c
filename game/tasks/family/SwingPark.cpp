/*
 * Seats the player, plays a swinging clip and hands control back 2 s later. Entering the trigger
 * stores the player and offers the button; CheckPointTask does the work and books the controls'
 * return, GetOff and the object's destruction for the same moment. m_stoodAt carries the old
 * position from CheckPointTask to GetOff, and m_started keeps the sequence from running twice.
 */
#include "game/tasks/family/SwingPark.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsEvents.h"
#include "game/core/GameManager.h"
#include "game/tasks/family/FamilyTaskSupport.h"

namespace game {

namespace {

constexpr float kControlsBack = 2.0f;

// The last part of the path names the animator state: "park/swing" gives "swing". GetOff compares
// against the same name.
std::string clipName(const engine::AnimationClipAsset& clip) {
    const auto slash = clip.path.rfind('/');
    return slash == std::string::npos ? clip.path : clip.path.substr(slash + 1);
}

}  // namespace

void SwingPark::onTriggerEnter(const engine::Contact& other) {
    if (!other.compareTag("Player") || m_started) return;
    Player = other.object;
    // When no offer could be made there is no button to wait for, so the task starts at once.
    if (!m_offer.offer(*this, ActionButton, &SwingPark::CheckPointTask)) CheckPointTask();
}

void SwingPark::onTriggerExit(const engine::Contact& other) {
    if (other.compareTag("Player")) m_offer.withdraw(ActionButton, OnWithdraw::KeepBindings);
}

void SwingPark::CheckPointTask() {
    if (m_started) return;
    m_started = true;
    m_offer.withdraw(ActionButton, OnWithdraw::Unbind);
    GameManager& gm = *GameManager::Instance;
    gm.HideGameGUI();
    // Saved before the move to the seat; read any later, it would send her back to the seat
    // itself.
    m_stoodAt = Player->transform().position();
    if (PlayerSitPosition) Player->transform().setPosition(PlayerSitPosition->transform().position());
    // The facing comes from this object, not from the seat, so turning the marker turns her.
    Player->transform().setRotation(transform().rotation());
    if (!ActionAnim) return;
    mainModel->require<engine::Animator>().play(clipName(ActionAnim));
    family::item(OnItems, 0).require<engine::Animator>().setEnabled(true);
    NextParticle->setActive(true);
    gm.invoke("ShowGameGUI", kControlsBack);
    // Before the object goes at the same moment (delayed calls due together run in the order they were made).
    invoke(&SwingPark::GetOff, kControlsBack);
    world().destroy(object(), kControlsBack);
}

// The fade to "idle" happens only while the swinging state still plays, so another animation begun
// in the meantime is not cut off.
void SwingPark::GetOff() {
    // The swinging clip loops; left playing it would go on swinging in the air with the stick back in her hands.
    if (auto* animator = mainModel ? mainModel->getComponent<engine::Animator>() : nullptr;
        animator && animator->isInState(clipName(ActionAnim)))
        animator->crossFade("idle", 0.2f);
    // Without a seat position she was never moved, so there is nothing to restore.
    if (PlayerSitPosition && Player) Player->transform().setPosition(m_stoodAt);
}

}  // namespace game

using game::SwingPark;
VELMORRA_REGISTER(SwingPark) {
    VELMORRA_FIELD(NextParticle);
    VELMORRA_FIELD(Player);
    VELMORRA_FIELD(mainModel);
    VELMORRA_FIELD(PlayerSitPosition);
    VELMORRA_FIELD(OnItems);
    VELMORRA_FIELD(ActionButton);
    VELMORRA_FIELD(ActionAnim);
    VELMORRA_METHOD(CheckPointTask);
}
