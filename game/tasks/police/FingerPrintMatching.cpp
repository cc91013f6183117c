#include "game/tasks/police/FingerPrintMatching.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/kits/MinimapMarker.h"
#include "engine/physics/PhysicsEvents.h"
#include "game/core/LevelCompletion.h"

namespace game {

namespace {

constexpr float kFadeAfter = 1.0f;

// An animation clip is played by the state named like the clip: the last part of its path.
std::string clipName(const engine::AnimationClipAsset& clip) {
    const auto slash = clip.path.rfind('/');
    return slash == std::string::npos ? clip.path : clip.path.substr(slash + 1);
}

}  // namespace

void FingerPrintMatching::onTriggerEnter(const engine::Contact& other) {
    if (!other.compareTag("Player") || m_started) return;
    if (!m_offer.offer(*this, ActionButton, &FingerPrintMatching::CheckPointTask)) CheckPointTask();
}

void FingerPrintMatching::CheckPointTask() {
    // The panel opens once; a second press behind it starts nothing.
    if (m_started) return;
    m_started = true;
    // The button would otherwise stay on screen beside the panels, still bound.
    m_offer.withdraw(ActionButton, OnWithdraw::Unbind);
    GM->HideGameGUI();
    for (std::size_t child = 0; child < 4; ++child) object().requireChild(child).setActive(false);
    require<engine::MinimapMarker>().setActive(false);
    GM->invoke("ImageFade", kFadeAfter);
    mainModel->require<engine::Animator>().play(clipName(ActionAnim));
    MainPanel->object().setActive(true);
}

void FingerPrintMatching::FinishPrinting() {
    MainPanel->object().setActive(false);
    MainPanel1->object().setActive(true);
}

void FingerPrintMatching::FininshSuccess() {
    if (m_finished) return;
    m_finished = true;
    completeLevel(*this);
    MainPanel1->object().setActive(false);
}

}  // namespace game

using game::FingerPrintMatching;
VELMORRA_REGISTER(FingerPrintMatching) {
    VELMORRA_FIELD(GM);
    VELMORRA_FIELD(mainModel);
    VELMORRA_FIELD(ActionAnim);
    VELMORRA_FIELD(ActionButton);
    VELMORRA_FIELD(MainPanel);
    VELMORRA_FIELD(MainPanel1);
    VELMORRA_METHOD(CheckPointTask);
    VELMORRA_METHOD(FinishPrinting);
    VELMORRA_METHOD(FininshSuccess);
}
