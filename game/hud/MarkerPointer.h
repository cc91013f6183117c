#pragma once
// The HUD's pointer to the next marker: while the marker the player is
// heading for (game/hud/NextMarker.h) is off screen, `Pointer` sits at the
// screen's edge on the line from the centre towards it, `Arrow` turned to
// point that way and `Distance` saying how far it is ("24 m") on the side
// towards the centre. A marker behind the camera points the way it lies
// from the view (mostly down: behind you). Hidden while the marker is in
// sight, when none glows, and while a camera not in `Cameras` draws
// (cutscenes, the success shot).
//
//   {"type": "MarkerPointer", "Pointer": "@markerpointer:RectTransform",
//    "Arrow": "@markerarrow:RectTransform", "Distance": "@markerdistance:Text",
//    "Follow": "@minimap:MinimapController", "Cameras": ["@maincam:Camera", "@carcam:Camera"]}
//
// The component's own object is a rect transform anchored at its canvas's
// centre; `Pointer` is its child, placed in canvas units from that centre.

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Camera;
class MinimapController;
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class MarkerPointer : public engine::Component {
public:
    engine::Ref<engine::RectTransform> Pointer;
    engine::Ref<engine::RectTransform> Arrow;
    engine::Ref<engine::Text> Distance;
    // Distances and the choice of marker count from this minimap's followed
    // object (the player on foot, or her car); none: from the camera.
    engine::Ref<engine::MinimapController> Follow;
    // The cameras the pointer shows under; empty: any.
    std::vector<engine::Ref<engine::Camera>> Cameras;
    float Margin = 90.0f;  // canvas units between the pointer's centre and the screen's edge
    float Height = 1.5f;   // metres above the marker's foot the pointer aims at
    float LabelGap = 80.0f;  // canvas units from the arrow to the distance label, towards the screen's centre

    void onLateUpdate() override;
    void onDisable() override;

    // The marker pointed at now (null while hidden).
    engine::Object* pointedAt() const { return m_target.get(); }
    // Where the pointer stands and which way it points (degrees counter-clockwise from screen right).
    glm::vec2 place() const { return m_place; }
    float turn() const { return m_turn; }
    bool shown() const;

    // The pointer's place for a marker lying `offset` from the screen's centre
    // (any units, y up): on the border of the rectangle `half` either side of
    // the centre, on the line towards it, and that line's direction in
    // degrees. No direction at all points down.
    struct Edge {
        glm::vec2 point{0.0f};
        float degrees = 0.0f;
    };
    static Edge edgePlace(glm::vec2 offset, glm::vec2 half);

private:
    void hide();
    engine::ObjectRef m_target;
    glm::vec2 m_place{0.0f};
    float m_turn = 0.0f;
    int m_shownMetres = -1;
};

}  // namespace game
