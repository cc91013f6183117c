#pragma once
// A slider: a value between MinValue and MaxValue (whole numbers only when
// WholeNumbers), set by dragging along its rectangle or by code. A change
// runs OnValueChanged with the new value. FillRect and HandleRect, when set,
// are moved to show the value (their anchors along the slider's direction).

#include <optional>

#include <glm/glm.hpp>

#include "engine/core/Reflection.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

template <>
struct EnumNames<SliderDirection> {
    static const std::vector<std::pair<std::string, SliderDirection>>& values();
};

// The rectangle axis a slider or scroll bar runs along (0 across, 1 up), and whether it runs against it.
int sliderAxis(SliderDirection direction);
bool sliderReversed(SliderDirection direction);
// Where a pointer lies along a track, from 0 at the direction's start to 1 at its end (clamped);
// none when the point misses the track's plane or the track has no length along its axis.
std::optional<float> trackFraction(const Object& track, glm::vec2 screenPoint, SliderDirection direction);

class Slider : public Selectable {
public:
    float MinValue = 0.0f;
    float MaxValue = 1.0f;
    bool WholeNumbers = false;
    float Value = 0.0f;
    SliderDirection Direction = SliderDirection::LeftToRight;
    Ref<RectTransform> FillRect;
    Ref<RectTransform> HandleRect;
    UiEvent<float> OnValueChanged;

    float value() const;
    void setValue(float value);
    void setValueWithoutNotify(float value);
    float normalizedValue() const;
    void setNormalizedValue(float normalized);

    void onStart() override;
    void onPointerDown(const PointerEvent& event) override;
    void onPointerDrag(const PointerEvent& event) override;

private:
    float clampValue(float value) const;
    void apply(float value, bool notify);
    void setFromPointer(const PointerEvent& event);
    void updateVisuals();
};

}  // namespace engine
