/*
 * Counts the presses held on an element, accepting new ones only while it is interactable and
 * forgetting them when it is switched off or disabled.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Object.h"
#include "engine/ui/UiLayout.h"

namespace engine {

void Selectable::setInteractable(bool interactable) {
    Interactable = interactable;
    if (!interactable) m_pressCount = 0;
}

bool Selectable::isInteractable() const {
    return Interactable && isActiveAndEnabled() && ui::groupsInteractable(object());
}

void Selectable::onPointerDown(const PointerEvent&) {
    if (isInteractable()) ++m_pressCount;
}

// The guard stops a release whose press was refused or already forgotten from taking the count
// below zero.
void Selectable::onPointerUp(const PointerEvent&) {
    if (m_pressCount > 0) --m_pressCount;
}

void Selectable::onDisable() { m_pressCount = 0; }

}  // namespace engine
