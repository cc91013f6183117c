#pragma once
// The fingerprint task: at its action button (or on contact, in a level
// without one) the player's model plays the task's animation, the screen
// fades and the first fingerprint panel opens. The panels' own buttons lead
// to the second panel and then end the level.

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/core/ActionButtonOffer.h"
#include "game/core/GameManager.h"

namespace game {

class FingerPrintMatching : public engine::Component {
public:
    engine::Ref<GameManager> GM;
    engine::ObjectRef mainModel;
    engine::AnimationClipAsset ActionAnim;
    engine::Ref<engine::Button> ActionButton;
    engine::Ref<engine::Image> MainPanel;
    engine::Ref<engine::Image> MainPanel1;

    void onTriggerEnter(const engine::Contact& other) override;

    void CheckPointTask();
    void FinishPrinting();
    void FininshSuccess();

private:
    ActionButtonOffer m_offer;
    bool m_started = false;
    bool m_finished = false;
};

}  // namespace game
