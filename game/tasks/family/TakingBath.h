#pragma once
// The washroom: at the action button the screen fades and she sits down;
// pictures of sleeping and then of breakfast come up while she thinks, the
// screen fades again and she comes out, the next marker lit (or the level
// ended).

#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "game/core/ActionButtonOffer.h"
#include "game/core/GameManager.h"

namespace game {

class TakingBath : public engine::Component {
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
    float Thinktime = 0.0f;
    engine::ObjectRef posaffade;
    engine::ObjectRef sleep;
    engine::ObjectRef breakfast;

    void onTriggerEnter(const engine::Contact& other) override;
    void onTriggerExit(const engine::Contact& other) override;

    void WashHand();
    void usewashroom();
    void AfterFade();

private:
    engine::Routine thinking();
    ActionButtonOffer m_offer;
    bool m_started = false;
};

}  // namespace game
