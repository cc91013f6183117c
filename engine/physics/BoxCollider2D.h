#pragma once
// A rectangle on an interface element, in the same units as the element's
// position (screen pixels for screen-space canvases): centred on the
// object's position plus `Offset`, `Size` wide and high, turned with the
// object about the view axis. When two enabled rectangles on active objects
// start to overlap, both objects' components get onCollisionEnter2D (at the
// fixed step). Drag-and-drop games use it: a dragged item meets its slot.

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class BoxCollider2D : public Component {
public:
    glm::vec2 Size{100.0f, 100.0f};
    glm::vec2 Offset{0.0f};

    void onEnable() override;
    void onDisable() override;

    // The rectangle's corners now (counter-clockwise); false when its size is
    // zero, negative or not finite (the rectangle then touches nothing).
    bool corners(glm::vec2 (&out)[4]) const;
};

}  // namespace engine
