#pragma once
// Where an interface element sits inside its parent's rectangle: anchors
// (fractions of the parent's rectangle), a pivot (fraction of its own), the
// anchored position (the pivot's offset from the anchors' reference point)
// and the size delta (its size beyond the anchors' span; with both anchors
// at one point, simply its size). Scale and rotation are the object's
// transform's. All lengths are canvas units: pixels of the canvas's
// reference resolution.
//
// The layout keeps the object's transform in step, so an element's world
// position is its pivot in screen pixels. Code that moves an element through
// its transform (a dragged item following a finger) is taken in: the next
// layout turns that move into a new anchored position.

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/UiLayout.h"

namespace engine {

class RectTransform : public Component {
public:
    glm::vec2 AnchorMin{0.5f, 0.5f};
    glm::vec2 AnchorMax{0.5f, 0.5f};
    glm::vec2 Pivot{0.5f, 0.5f};
    glm::vec2 AnchoredPosition{0.0f, 0.0f};
    glm::vec2 SizeDelta{100.0f, 100.0f};

    glm::vec2 anchoredPosition() const { return AnchoredPosition; }
    // Sets the anchored position and moves the transform at once.
    void setAnchoredPosition(glm::vec2 position);
    void setSizeDelta(glm::vec2 sizeDelta);
    void setAnchors(glm::vec2 anchorMin, glm::vec2 anchorMax);
    void setPivot(glm::vec2 pivot);

    // The size the layout gives it in its parent, in canvas units.
    glm::vec2 size();
    // Chooses the size delta that gives this size in the current parent.
    void setSize(glm::vec2 size);
    // Its rectangle in its own units, relative to its pivot.
    LocalRect rect();

    // The rectangle the last layout gave it (no new layout).
    const LocalRect& lastRect() const { return m_rect; }

private:
    friend LocalRect ui::placeElement(RectTransform&, const LocalRect&);
    void relayout();

    LocalRect m_rect;
    glm::vec3 m_lastLocal{0.0f};
    glm::vec2 m_lastAnchored{0.0f};
    bool m_placed = false;
};

}  // namespace engine
