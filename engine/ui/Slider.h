#pragma once
// A slider: a value between MinValue and MaxValue (whole numbers only when
// WholeNumbers), set by dragging along its rectangle or by code. A change
// runs OnValueChanged with the new value. FillRect and HandleRect, when set,
// are moved to show the value (their anchors along the slider's direction).

#include "engine/core/FieldCodecs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

template <>
struct EnumNames<SliderDirection> {
    static const std::vector<std::pair<std::string, SliderDirection>>& values();
};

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
