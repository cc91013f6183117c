#pragma once
// The base of components that take pointer input for their element: buttons,
// sliders, scroll views, input fields, pointer bindings and the touch
// controls. A press on a passive child (a label or an icon inside a button)
// travels up to the nearest object holding one of these, the way a player
// expects a tap on a button's caption to press the button.

#include "engine/core/Component.h"

namespace engine {

class PointerHandler : public Component {};

}  // namespace engine
