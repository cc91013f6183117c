#pragma once
// What a pointer handler hears about a press, a drag, a release or a click.
// Touches, the mouse (the window reports it as one more touch) and the
// headless harness all arrive through the same routing in UiSystem.

#include <glm/glm.hpp>

#include "engine/core/Handle.h"

namespace engine {

struct PointerEvent {
    int pointerId = 0;              // the touch id
    glm::vec2 position{0.0f};       // screen pixels, origin at the bottom left
    glm::vec2 delta{0.0f};          // movement since this pointer's previous event
    glm::vec2 pressPosition{0.0f};  // where the pointer went down
    ObjectRef element;              // the element the press went to; its later events go there too
    ObjectRef hit;                  // the pointer target that was under the pointer at the press
};

}  // namespace engine
