#pragma once
// The self-defence lesson: at the action button her model plays the move
// under the lesson's camera; after a wait the class plays it too, and then
// the next marker lights up with the controls back.

#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/scene3d/Camera.h"
#include "engine/ui/Button.h"
#include "game/core/ActionButtonOffer.h"
#include "game/core/GameManager.h"

namespace game {

class SelfeDefence : public engine::Component {
public:
    engine::Ref<GameManager> GM;
    engine::Ref<engine::Button> ActionButton;
    float AnimStartWait = 0.0f;
    float AnimEndTime = 0.0f;
    engine::ObjectRef mainModel;
    engine::ObjectRef NextParticle;
    std::vector<engine::ObjectRef> OnItems;
    std::vector<engine::ObjectRef> ActionModels;
    engine::Ref<engine::Camera> MainCamera;
    engine::Ref<engine::Camera> ActionCamera;
    engine::AudioClipAsset ActionSound;
    engine::AnimationClipAsset ActionAnim;

    void onStart() override;
    void onTriggerEnter(const engine::Contact& other) override;
    void onTriggerExit(const engine::Contact& other) override;

    void SelfExercise();
    void AfterFade();

private:
    engine::Routine ModelsExercise(float startwait);
    ActionButtonOffer m_offer;
    bool m_started = false;
};

}  // namespace game
