#pragma once
// Marks an object for the minimap: while its object is active, the
// component enabled and its Active flag set, every minimap controller shows
// an icon (Icon tinted by Colour, IconSize canvas units) where the object is.
// With KeepInView a marker beyond the panel's reach shows on its rim.
// Tasks switch the flag off when the marked person is caught, or enable the
// component when a car joins the chase.

#include <glm/glm.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Colour.h"
#include "engine/core/Component.h"

namespace engine {

class MinimapMarker : public Component {
public:
    bool Active = true;
    SpriteAsset Icon;
    engine::Colour Colour = engine::Colour::white();
    glm::vec2 IconSize{24.0f, 24.0f};
    // Beyond the panel's edge the icon waits on the edge, in its direction,
    // instead of leaving the map: the goal stays in sight however far it is.
    bool KeepInView = false;

    bool active() const { return Active; }
    void setActive(bool active) { Active = active; }
    // Shown on the minimap now: active flag, enabled component, active object.
    bool isShown() const { return Active && isActiveAndEnabled(); }

    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
