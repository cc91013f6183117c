/*
 * Turns one finger's position into a deflection of length 0 to 1, which TouchControlsInput reads
 * through value() while isTouched() holds. onPointerDown() claims the finger and fixes the centre,
 * follow() recomputes value and knob on every move, and letGo() puts both back to rest.
 */
#include "engine/kits/TouchControlsStick.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/kits/TouchControlsInput.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void TouchControlsStick::onEnable() {
    if (auto* kit = TouchControlsInput::of(world())) kit->add(*this);
}

void TouchControlsStick::onDisable() {
    letGo();
    if (auto* kit = TouchControlsInput::of(world())) kit->remove(*this);
}

void TouchControlsStick::onPointerDown(const PointerEvent& event) {
    if (m_pointer >= 0) return;  // a second finger on the stick does not take it over
    UiSystem* ui = UiSystem::of(world());
    const auto rect = ui ? ui->screenRect(object()) : std::nullopt;
    // Without a rectangle there is no centre to measure from, so the finger is not claimed and its
    // drags are ignored.
    if (!rect) return;
    m_pointer = event.pointerId;
    m_origin = rect->centre();
    follow(event.position);
}

void TouchControlsStick::onPointerDrag(const PointerEvent& event) {
    if (event.pointerId == m_pointer) follow(event.position);
}

void TouchControlsStick::onPointerUp(const PointerEvent& event) {
    if (event.pointerId == m_pointer) letGo();
}

void TouchControlsStick::follow(glm::vec2 position) {
    const UiSystem* ui = UiSystem::of(world());
    const float scale = ui ? ui->canvasScaleOf(object()) : 1.0f;
    // With Radius 100 and a scale of 2, full deflection is 200 away; a finger 100 to the right
    // gives 0.5 and moves the knob 50 canvas units. The fallback of 1 avoids dividing by zero.
    const float radius = Radius > 0.0f ? Radius * scale : 1.0f;
    glm::vec2 v = (position - m_origin) / radius;
    const float length = glm::length(v);
    if (length > 1.0f) v /= length;
    if (length < DeadZone) v = glm::vec2(0.0f);
    m_value = v;
    if (RectTransform* knob = Knob.get()) knob->setAnchoredPosition(v * Radius);
}

void TouchControlsStick::letGo() {
    m_pointer = -1;
    m_value = glm::vec2(0.0f);
    if (RectTransform* knob = Knob.get()) knob->setAnchoredPosition(glm::vec2(0.0f));
}

VELMORRA_REGISTER(TouchControlsStick) {
    type.field("HorizontalAxis", &TouchControlsStick::HorizontalAxis);
    type.field("VerticalAxis", &TouchControlsStick::VerticalAxis);
    type.field("Radius", &TouchControlsStick::Radius);
    type.field("DeadZone", &TouchControlsStick::DeadZone);
    type.field("Knob", &TouchControlsStick::Knob);
}

}  // namespace engine
