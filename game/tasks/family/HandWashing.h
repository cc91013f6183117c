#pragma once
// Washing hands at the basin: at the action button the player turns to the
// basin, her washing layer plays, the tap runs and the screen fades; a second
// after the fade she is done, the next marker lights up (or the level ends).

#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "game/core/ActionButtonOffer.h"
#include "game/core/GameManager.h"

namespace game {

class HandWashing : public engine::Component {
public:
    engine::Ref<GameManager> GM;
    bool SetRotations = false;
    bool SetPotitions = false;
    engine::ObjectRef position;
    engine::Ref<engine::Button> ActionButton;
    engine::ObjectRef Player;
    engine::ObjectRef mainModel;
    engine::ObjectRef NextParticle;
    std::vector<engine::ObjectRef> OnItems;
    std::vector<engine::ObjectRef> OffItems;
    engine::AudioClipAsset ActionSound;
    bool comp = false;

    void onTriggerEnter(const engine::Contact& other) override;
    void onTriggerExit(const engine::Contact& other) override;

    void WashHand();
    void AfterFade();

private:
    ActionButtonOffer m_offer;
    bool m_started = false;
};

}  // namespace game
