#pragma once
// The minimap: a controller on an interface element (the minimap panel)
// that follows the Target object. Map, an image below the panel, is moved so
// that the target's place on it sits at the panel's centre and, with Rotate,
// turned so that the target's heading points up. Every shown minimap marker
// gets an icon object below the panel (made on first sight, named
// "Minimap icon: <object>"), kept upright at the marker's place.
//
// Map geometry: WorldOrigin is the world (x, z) that lies at the Map
// image's pivot, UnitsPerMetre the canvas units one world unit spans, world
// +X to the map's right and world +Z to its top.

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/kits/MinimapMarker.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class MinimapController : public Component {
public:
    ObjectRef Target;
    Ref<RectTransform> Map;
    glm::vec2 WorldOrigin{0.0f, 0.0f};
    float UnitsPerMetre = 2.0f;
    bool Rotate = true;

    const ObjectRef& target() const { return Target; }
    void setTarget(ObjectRef target) { Target = target; }

    // Where a world position shows on the panel: canvas units from the panel's pivot.
    glm::vec2 panelPoint(const glm::vec3& world) const;
    // The map's turn in degrees (counter-clockwise on screen): the target's heading when Rotate is set.
    float mapTurn() const;
    // The icon showing a marker, once the controller has seen it.
    Object* iconOf(const MinimapMarker& marker) const;

    // Places the map and the icons now (they follow every frame in the after-update step
    // while the panel is in sight).
    void refresh();
    // Whether any of the panel is on screen: a panel waiting beside the screen to slide in (the
    // gameplay scene's, behind the instruction box) is not refreshed each frame. Tweens move it
    // before the after-update step, so the frame it first shows is the frame it is placed in.
    // True when it is not on a canvas.
    bool inSight();
    void onLateUpdate() override;

private:
    struct Icon {
        Ref<MinimapMarker> marker;
        ObjectRef icon;
    };
    Object& makeIcon(MinimapMarker& marker);
    std::vector<Icon> m_icons;
    std::vector<MinimapMarker*> m_shown;  // this refresh's markers, kept for its capacity
};

}  // namespace engine
