/*
 * Clamps a group's opacity to 0..1 both when it is read and when it is set, since the public Alpha
 * field can be given a value outside that range directly.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Registration.h"

#include <algorithm>

namespace engine {

float CanvasGroup::alpha() const { return std::clamp(Alpha, 0.0f, 1.0f); }
void CanvasGroup::setAlpha(float alpha) { Alpha = std::clamp(alpha, 0.0f, 1.0f); }

VELMORRA_REGISTER(CanvasGroup) {
    type.field("Alpha", &CanvasGroup::Alpha);
    type.field("Interactable", &CanvasGroup::Interactable);
    type.field("BlocksPointer", &CanvasGroup::BlocksPointer);
    type.field("IgnoreParentGroups", &CanvasGroup::IgnoreParentGroups);
}

}  // namespace engine
