#pragma once
// Cooking breakfast: the action button starts a seven-second scene through
// the kitchen camera in which the dishes appear one after another; the
// screen fades at 6 s and at 7 s she is back with the next marker lit.

#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/scene3d/Camera.h"
#include "engine/ui/Button.h"
#include "game/core/ActionButtonOffer.h"
#include "game/core/GameManager.h"

namespace game {

class CookingBrakefast : public engine::Component {
public:
    engine::Ref<GameManager> GM;
    engine::Ref<engine::Button> ActionButton;
    int Anim_LayerNo = 2;
    engine::ObjectRef mainModel;
    engine::ObjectRef NextParticle;
    std::vector<engine::ObjectRef> OnItems;
    std::vector<engine::ObjectRef> OffItems;
    engine::Ref<engine::Camera> MainCamera;
    engine::Ref<engine::Camera> ActionCamera;
    engine::AudioClipAsset ActionSound;

    void onTriggerEnter(const engine::Contact& other) override;
    void onTriggerExit(const engine::Contact& other) override;

    void WashHand();
    void AfterFade();

private:
    engine::Routine Brakefast();
    void setMinimapAlpha(float alpha) const;
    ActionButtonOffer m_offer;
    bool m_cooking = false;
};

}  // namespace game
