#include "engine/kits/TouchControlsButton.h"

#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/kits/TouchControlsInput.h"

namespace engine {

int TouchControlsButton::takePresses() {
    const int n = m_presses;
    m_presses = 0;
    return n;
}

void TouchControlsButton::onEnable() {
    if (auto* kit = TouchControlsInput::of(world())) kit->add(*this);
}

void TouchControlsButton::onDisable() {
    // Hiding the controls lets go of the button; a press made this frame is still reported.
    m_held = 0;
    if (auto* kit = TouchControlsInput::of(world()); kit && m_presses == 0) kit->remove(*this);
}

void TouchControlsButton::onPointerDown(const PointerEvent&) {
    ++m_held;
    ++m_presses;
}

void TouchControlsButton::onPointerUp(const PointerEvent&) {
    if (m_held > 0) --m_held;
}

VELMORRA_REGISTER(TouchControlsButton) { type.field("ButtonName", &TouchControlsButton::ButtonName); }

}  // namespace engine
