#pragma once
// The ambulance call: at the action button (or on contact, in a level
// without one) the dialogue closes and the ambulance sets off on its route;
// a second later the next marker lights up.

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "game/core/ActionButtonOffer.h"

namespace game {

class CallAmbulance : public engine::Component {
public:
    engine::ObjectRef NextParticle;
    engine::Ref<engine::Button> ActionButton;
    engine::ObjectRef Dialogue;
    engine::ObjectRef Ambulance;

    void onTriggerEnter(const engine::Contact& other) override;
    void onTriggerExit(const engine::Contact& other) override;

    void CheckPointTask();
    void Dialogue_Ok();
    void OnNext();

private:
    ActionButtonOffer m_offer;
    bool m_called = false;
};

}  // namespace game
