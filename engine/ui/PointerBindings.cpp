/*
 * Counts the pointers held on an element and updates the count before running the listeners, so
 * isHeld() is current inside them.
 */
#include "engine/ui/PointerBindings.h"

#include "engine/core/Registration.h"

namespace engine {

void PointerBindings::onPointerDown(const PointerEvent&) {
    ++m_held;
    OnPointerDown.invoke(this, "OnPointerDown");
}

void PointerBindings::onPointerUp(const PointerEvent&) {
    // A release arriving after onDisable() has zeroed the count must not take it below zero.
    if (m_held > 0) --m_held;
    OnPointerUp.invoke(this, "OnPointerUp");
}

VELMORRA_REGISTER(PointerBindings) {
    type.field("OnPointerDown", &PointerBindings::OnPointerDown);
    type.field("OnPointerUp", &PointerBindings::OnPointerUp);
}

}  // namespace engine
