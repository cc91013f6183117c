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

std::string clipName(const engine::AnimationClipAsset& clip) {
    const auto slash = clip.path.rfind('/');
    return slash == std::string::npos ? clip.path : clip.path.substr(slash + 1);
}

}  // namespace

void SwingPark::onTriggerEnter(const engine::Contact& other) {
    if (!other.compareTag("Player") || m_started) return;
    Player = other.object;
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
    if (PlayerSitPosition) Player->transform().setPosition(PlayerSitPosition->transform().position());
    Player->transform().setRotation(transform().rotation());
    if (!ActionAnim) return;
    mainModel->require<engine::Animator>().play(clipName(ActionAnim));
    family::item(OnItems, 0).require<engine::Animator>().setEnabled(true);
    NextParticle->setActive(true);
    gm.invoke("ShowGameGUI", kControlsBack);
    world().destroy(object(), kControlsBack);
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
