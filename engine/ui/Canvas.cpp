/*
 * Turns a screen size into one scale factor for a canvas, and keeps the canvas listed with its
 * world's UiSystem between enable and disable. Without a UiSystem, both steps do nothing.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

namespace engine {

const std::vector<std::pair<std::string, CanvasScaleMode>>& EnumNames<CanvasScaleMode>::values() {
    static const std::vector<std::pair<std::string, CanvasScaleMode>> names = {
        {"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
        {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}};
    return names;
}

float Canvas::scaleFor(glm::vec2 screen) const {
    if (ScaleMode == CanvasScaleMode::ConstantPixelSize) return ScaleFactor > 0.0f ? ScaleFactor : 1.0f;
    if (screen.x <= 0.0f || screen.y <= 0.0f) return 1.0f;
    // Raises each side to at least 1, so a zero reference cannot cause a division by zero below.
    const glm::vec2 reference = glm::max(ReferenceResolution, glm::vec2(1.0f));
    // Blending in log space keeps the match symmetric: a screen twice as wide
    // and half as high scales by 1 at a match of 0.5.
    const float byWidth = std::log2(screen.x / reference.x);
    const float byHeight = std::log2(screen.y / reference.y);
    const float match = std::clamp(Match, 0.0f, 1.0f);
    // Match 0 follows the width and 1 the height: 1600x600 against 800x600 at 0.5 gives exp2(1 +
    // (0 - 1) * 0.5), about 1.41.
    return std::exp2(byWidth + (byHeight - byWidth) * match);
}

bool Canvas::isRootCanvas() const {
    // Starts at the parent, so this canvas does not find itself; a Canvas on any ancestor, however
    // distant, makes it nested.
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (t->object().getComponent<Canvas>()) return false;
    return true;
}

void Canvas::onEnable() {
    if (auto* ui = UiSystem::of(world())) ui->addCanvas(*this);
}

void Canvas::onDisable() {
    if (auto* ui = UiSystem::of(world())) ui->removeCanvas(*this);
}

VELMORRA_REGISTER(Canvas) {
    type.field("ScaleMode", &Canvas::ScaleMode);
    type.field("ReferenceResolution", &Canvas::ReferenceResolution);
    type.field("Match", &Canvas::Match);
    type.field("ScaleFactor", &Canvas::ScaleFactor);
    type.field("SortOrder", &Canvas::SortOrder);
}

}  // namespace engine
