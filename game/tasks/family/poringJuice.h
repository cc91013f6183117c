#pragma once
// Pouring juice: the first press of the action button goes to the close-up,
// the second pours; the juice shows a second later and 2.5 s after that she
// is back with the next marker lit.

#include "engine/core/Component.h"
#include "engine/scene3d/Camera.h"
#include "engine/ui/Button.h"
#include "game/core/ActionButtonOffer.h"
#include "game/core/GameManager.h"

namespace game {

class poringJuice : public engine::Component {
public:
    engine::Ref<GameManager> GM;
    engine::Ref<engine::Button> ActionButton;
    engine::ObjectRef NextParticle;
    engine::ObjectRef Juice_bottle;
    engine::ObjectRef Juice;
    engine::Ref<engine::Camera> MainCamera;
    engine::Ref<engine::Camera> ActionCamera;

    void onTriggerEnter(const engine::Contact& other) override;
    void onTriggerExit(const engine::Contact& other) override;

    void SetCamera();
    void Addjuice();
    void AfterFade();

private:
    engine::Routine startadding();
    ActionButtonOffer m_offer;
    bool m_closeUp = false;
    bool m_pouring = false;
};

}  // namespace game
