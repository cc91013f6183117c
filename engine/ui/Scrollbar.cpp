/*
 * Keeps a scroll bar's value and its handle in step. Setters, the starting value and the pointer
 * all go through apply(), which forces the value into 0..1, places the handle by its anchors and
 * then notifies if the value changed.
 */
#include "engine/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/UiLayout.h"

namespace engine {

namespace {
// Finiteness is tested first, because std::clamp would let NaN through.
float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

float Scrollbar::value() const { return unit(Value); }
void Scrollbar::setValue(float value) { apply(value, true); }
void Scrollbar::setValueWithoutNotify(float value) { apply(value, false); }
float Scrollbar::size() const { return unit(Size); }

void Scrollbar::setSize(float size) {
    Size = unit(size);
    updateVisuals();
}

void Scrollbar::apply(float value, bool notify) {
    const float v = unit(value);
    const bool changed = v != Value;
    Value = v;
    updateVisuals();
    if (changed && notify) OnValueChanged.invoke(this, "OnValueChanged", v);
}

void Scrollbar::updateVisuals() {
    RectTransform* handle = HandleRect.get();
    if (!handle) return;
    const int axis = sliderAxis(Direction);
    // The handle covers size of the track and the value slides it over the rest: value 0.5 with
    // size 0.2 spans 0.4 to 0.6.
    const float start = value() * (1.0f - size());
    const float end = start + size();
    // Reversed, the span is mirrored and its ends swap so that min stays below max: 0.1 to 0.3
    // becomes 0.7 to 0.9.
    handle->AnchorMin[axis] = sliderReversed(Direction) ? 1.0f - end : start;
    handle->AnchorMax[axis] = sliderReversed(Direction) ? 1.0f - start : end;
}

void Scrollbar::setFromPointer(const PointerEvent& event) {
    const auto t = trackFraction(object(), event.position, Direction);
    if (!t) return;
    // The handle's centre follows the finger, so the ends are reached half a handle early.
    const float travel = 1.0f - size();
    // Inverts the placement in updateVisuals(): with size 0.2, a finger at 0.3 gives (0.3 - 0.1) /
    // 0.8 = 0.25. A handle that fills the track has no travel, so the value is 0 and nothing is
    // divided.
    setValue(travel > 0.0f ? (*t - size() * 0.5f) / travel : 0.0f);
}

// Clamps the starting value and places the handle, without an event.
void Scrollbar::onStart() { apply(Value, false); }

void Scrollbar::onPointerDown(const PointerEvent& event) {
    Selectable::onPointerDown(event);
    if (isInteractable()) setFromPointer(event);
}

void Scrollbar::onPointerDrag(const PointerEvent& event) {
    if (isInteractable()) setFromPointer(event);
}

VELMORRA_REGISTER(Scrollbar) {
    type.field("Interactable", &Scrollbar::Interactable);
    type.field("Value", &Scrollbar::Value);
    type.field("Size", &Scrollbar::Size);
    type.field("Direction", &Scrollbar::Direction);
    type.field("HandleRect", &Scrollbar::HandleRect);
    type.field("OnValueChanged", &Scrollbar::OnValueChanged);
}

}  // namespace engine
