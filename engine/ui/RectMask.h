#pragma once
// Clips the elements below it to its own rectangle: they are drawn and take
// the pointer only inside it (the viewport of a scroll view, the round frame
// of the minimap).

#include "engine/core/Component.h"

namespace engine {

class RectMask : public Component {};

}  // namespace engine
