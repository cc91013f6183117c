/*
 * Clamps a graphic's own alpha on writing, and again for drawing because the public Colour may be
 * out of range.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/ui/UiLayout.h"

namespace engine {

void Graphic::setAlpha(float alpha) { Colour.a = std::clamp(alpha, 0.0f, 1.0f); }

float Graphic::visibleAlpha() const { return std::clamp(Colour.a, 0.0f, 1.0f) * ui::groupAlpha(object()); }

}  // namespace engine
