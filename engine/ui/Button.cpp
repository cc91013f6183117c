/*
 * Pointer clicks and direct calls share click(), which invokes the listeners only while the button
 * is interactable and reports whether it was.
 */
#include "engine/ui/Button.h"

#include "engine/core/Registration.h"

namespace engine {

bool Button::click() {
    if (!isInteractable()) return false;
    OnClick.invoke(this, "OnClick");
    return true;
}

void Button::onPointerClick(const PointerEvent&) { click(); }

VELMORRA_REGISTER(Button) {
    type.field("Interactable", &Button::Interactable);
    type.field("OnClick", &Button::OnClick);
}

}  // namespace engine
