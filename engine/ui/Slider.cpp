/*
 * Turns pointer positions and values set by code into a slider's stored value, its visuals and its
 * change event. A pointer position becomes a fraction of the track, then a value between the
 * limits, and ends in apply, as do the setters and the start-up pass. There the value is clamped
 * and stored, the fill and handle anchors move, and listeners run last.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/UiLayout.h"

namespace engine {

const std::vector<std::pair<std::string, SliderDirection>>& EnumNames<SliderDirection>::values() {
    static const std::vector<std::pair<std::string, SliderDirection>> names = {
        {"LeftToRight", SliderDirection::LeftToRight},
        {"RightToLeft", SliderDirection::RightToLeft},
        {"BottomToTop", SliderDirection::BottomToTop},
        {"TopToBottom", SliderDirection::TopToBottom}};
    return names;
}

int sliderAxis(SliderDirection d) {
    return d == SliderDirection::BottomToTop || d == SliderDirection::TopToBottom ? 1 : 0;
}
bool sliderReversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }

// On a track whose local x runs from -100 to 100, a point at x = 50 gives (50 + 100) / 200 = 0.75,
// or 0.25 when the direction is RightToLeft. Points beyond either end clamp to it. The length test
// also keeps the division from meeting zero.
std::optional<float> trackFraction(const Object& track, glm::vec2 screenPoint, SliderDirection direction) {
    const auto local = ui::screenToLocal(track, screenPoint);
    const LocalRect rect = ui::lastRectOf(track);
    const int axis = sliderAxis(direction);
    if (!local || rect.size()[axis] <= 0.0f) return std::nullopt;
    const float t = std::clamp(((*local)[axis] - rect.min[axis]) / rect.size()[axis], 0.0f, 1.0f);
    return sliderReversed(direction) ? 1.0f - t : t;
}

// The limits may be given in either order. NaN and infinities become the lower limit, so they
// never reach the anchors or the listeners.
float Slider::clampValue(float value) const {
    const float lo = std::min(MinValue, MaxValue);
    const float hi = std::max(MinValue, MaxValue);
    float v = std::isfinite(value) ? std::clamp(value, lo, hi) : lo;
    if (WholeNumbers) v = std::round(v);
    return v;
}

float Slider::value() const { return clampValue(Value); }
void Slider::setValue(float value) { apply(value, true); }
void Slider::setValueWithoutNotify(float value) { apply(value, false); }

// Equal limits would divide by zero, so they read as 0. Swapped limits still work: MinValue 10,
// MaxValue 0 and value 8 give -2 / -10 = 0.2.
float Slider::normalizedValue() const {
    if (MaxValue == MinValue) return 0.0f;
    return std::clamp((value() - MinValue) / (MaxValue - MinValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float normalized) {
    setValue(MinValue + (MaxValue - MinValue) * std::clamp(normalized, 0.0f, 1.0f));
}

// The visuals are refreshed even when the value stays the same, since the limits or direction may
// have changed. Value is stored before the event, so a listener that reads the slider sees the new
// one.
void Slider::apply(float value, bool notify) {
    const float v = clampValue(value);
    const bool changed = v != Value;
    Value = v;
    updateVisuals();
    if (changed && notify) OnValueChanged.invoke(this, "OnValueChanged", v);
}

// Only the anchors on the slider's axis are touched. At 0.25 the fill spans 0 to 0.25 with the
// handle at 0.25; reversed, it spans 0.75 to 1 with the handle at 0.75.
void Slider::updateVisuals() {
    const float n = normalizedValue();
    const int axis = sliderAxis(Direction);
    const bool back = sliderReversed(Direction);
    if (RectTransform* fill = FillRect.get()) {
        fill->AnchorMin[axis] = back ? 1.0f - n : 0.0f;
        fill->AnchorMax[axis] = back ? 1.0f : n;
    }
    if (RectTransform* handle = HandleRect.get()) {
        handle->AnchorMin[axis] = handle->AnchorMax[axis] = back ? 1.0f - n : n;
    }
}

void Slider::setFromPointer(const PointerEvent& event) {
    if (const auto t = trackFraction(object(), event.position, Direction)) setNormalizedValue(*t);
}

// Brings an authored Value within the limits and places the visuals without running listeners.
void Slider::onStart() { apply(Value, false); }

void Slider::onPointerDown(const PointerEvent& event) {
    Selectable::onPointerDown(event);
    if (isInteractable()) setFromPointer(event);
}

void Slider::onPointerDrag(const PointerEvent& event) {
    if (isInteractable()) setFromPointer(event);
}

VELMORRA_REGISTER(Slider) {
    type.field("Interactable", &Slider::Interactable);
    type.field("MinValue", &Slider::MinValue);
    type.field("MaxValue", &Slider::MaxValue);
    type.field("WholeNumbers", &Slider::WholeNumbers);
    type.field("Value", &Slider::Value);
    type.field("Direction", &Slider::Direction);
    type.field("FillRect", &Slider::FillRect);
    type.field("HandleRect", &Slider::HandleRect);
    type.field("OnValueChanged", &Slider::OnValueChanged);
}

}  // namespace engine
