/*
 * Gathers the drag of one finger in m_travel until TouchControlsInput takes it with takeLook(),
 * once per frame. The pad joins that system's list when enabled and leaves it when disabled.
 */
#include "engine/kits/TouchControlsLookPad.h"

#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/kits/TouchControlsInput.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/UiSystem.h"

namespace engine {

glm::vec2 TouchControlsLookPad::takeLook() {
    const glm::vec2 look = m_travel * Sensitivity;
    // Emptied on reading, so each stretch of travel turns the view once.
    m_travel = glm::vec2(0.0f);
    return look;
}

void TouchControlsLookPad::onEnable() {
    if (auto* kit = TouchControlsInput::of(world())) kit->add(*this);
}

void TouchControlsLookPad::onDisable() {
    m_pointer = -1;
    m_travel = glm::vec2(0.0f);
    if (auto* kit = TouchControlsInput::of(world())) kit->remove(*this);
}

void TouchControlsLookPad::onPointerDown(const PointerEvent& event) {
    // The first finger keeps the pad; others are ignored until it lifts.
    if (m_pointer < 0) m_pointer = event.pointerId;
}

void TouchControlsLookPad::onPointerDrag(const PointerEvent& event) {
    if (event.pointerId != m_pointer) return;
    // Canvas units, so a swipe turns the view as far on a phone as on a tablet.
    const UiSystem* ui = UiSystem::of(world());
    const float scale = ui ? ui->canvasScaleOf(object()) : 1.0f;
    // At a canvas scale of 2, a delta of 30 adds 15 units, which takeLook() turns into 0.75 at the
    // default Sensitivity.
    m_travel += event.delta / (scale > 0.0f ? scale : 1.0f);
}

void TouchControlsLookPad::onPointerUp(const PointerEvent& event) {
    // The travel is kept, so the end of a swipe still counts.
    if (event.pointerId == m_pointer) m_pointer = -1;
}

VELMORRA_REGISTER(TouchControlsLookPad) {
    type.field("XAxis", &TouchControlsLookPad::XAxis);
    type.field("YAxis", &TouchControlsLookPad::YAxis);
    type.field("Sensitivity", &TouchControlsLookPad::Sensitivity);
}

}  // namespace engine
