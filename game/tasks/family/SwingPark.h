#pragma once
// The swing: at the action button (or on contact, in a level without one)
// she turns to the swing, plays her swinging and sets the swing going; the
// next marker lights up and the controls come back 2 s later. A level whose
// marker stands beside the seat names the seat's place (PlayerSitPosition), so
// she swings sitting on it rather than on air at the marker. As the controls
// come back she gets off: her swinging gives way to standing, and from the
// seat she steps back to where she stood, clear of the seat that swings on.

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "game/core/ActionButtonOffer.h"

namespace game {

class SwingPark : public engine::Component {
public:
    engine::ObjectRef NextParticle;
    engine::ObjectRef Player;
    engine::ObjectRef mainModel;
    engine::ObjectRef PlayerSitPosition;  // optional: where she sits; unset, she swings where she stands
    std::vector<engine::ObjectRef> OnItems;
    engine::Ref<engine::Button> ActionButton;
    engine::AnimationClipAsset ActionAnim;

    void onTriggerEnter(const engine::Contact& other) override;
    void onTriggerExit(const engine::Contact& other) override;

    void CheckPointTask();
    // Runs as the controls come back (a delayed call, just before the object goes); not for scenes.
    void GetOff();

private:
    ActionButtonOffer m_offer;
    bool m_started = false;
    glm::vec3 m_stoodAt{0.0f};
};

}  // namespace game
