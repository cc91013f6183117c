#pragma once
// Shows the next marker (game/hud/NextMarker.h) on the minimap: on the
// minimap panel, beside its MinimapController, it keeps a MinimapMarker of
// its own on the marker nearest to the map's followed object, with this
// component's icon, and moves it on when that marker is reached. The icon
// keeps to the map's rim while the marker lies beyond it.
//
//   {"type": "MinimapGoal", "Icon": "sprite:ui/icon_goal", "IconSize": [44, 44]}

#include <glm/glm.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Colour.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class MinimapMarker;
}

namespace game {

class MinimapGoal : public engine::Component {
public:
    engine::SpriteAsset Icon;
    engine::Colour Colour = engine::Colour::white();
    glm::vec2 IconSize{40.0f, 40.0f};

    void onLateUpdate() override;
    void onDisable() override;

    // The marker shown as the goal now (null when none glows).
    engine::Object* goal() const { return m_goal.get(); }

private:
    void drop();
    engine::ObjectRef m_goal;
    engine::Ref<engine::MinimapMarker> m_marker;
};

}  // namespace game
