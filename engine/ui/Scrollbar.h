#pragma once
// A scroll bar: a value 0..1 (the position of its handle along the track)
// and a handle Size (the visible fraction, 0..1). Dragging along it or code
// sets the value; a change runs OnValueChanged. A scroll view linked to it
// follows it and keeps it up to date.

#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Scrollbar : public Selectable {
public:
    float Value = 0.0f;
    float Size = 0.2f;
    SliderDirection Direction = SliderDirection::LeftToRight;
    Ref<RectTransform> HandleRect;
    UiEvent<float> OnValueChanged;

    float value() const;
    void setValue(float value);
    void setValueWithoutNotify(float value);
    float size() const;
    void setSize(float size);

    void onStart() override;
    void onPointerDown(const PointerEvent& event) override;
    void onPointerDrag(const PointerEvent& event) override;

private:
    void apply(float value, bool notify);
    void setFromPointer(const PointerEvent& event);
    void updateVisuals();
};

}  // namespace engine
