#pragma once
// The on-screen stick: a finger pressed on its element and dragged away from
// the element's centre deflects it; Radius canvas units away is a full
// deflection (a farther finger keeps the direction at full length), and a
// deflection shorter than DeadZone (a fraction of Radius) reads as rest. The
// deflection becomes the axes named by HorizontalAxis and VerticalAxis
// (right and up positive) through TouchControlsInput. Knob, when set, is
// moved to show it. Lifting the finger, or hiding the stick, returns it to rest.

#include <string>

#include <glm/glm.hpp>

#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class TouchControlsStick : public PointerHandler {
public:
    std::string HorizontalAxis = "Horizontal";
    std::string VerticalAxis = "Vertical";
    float Radius = 100.0f;
    float DeadZone = 0.05f;
    Ref<RectTransform> Knob;

    glm::vec2 value() const { return m_value; }
    bool isTouched() const { return m_pointer >= 0; }

    void onEnable() override;
    void onDisable() override;
    void onPointerDown(const PointerEvent& event) override;
    void onPointerDrag(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;

private:
    void follow(glm::vec2 position);
    void letGo();

    int m_pointer = -1;
    glm::vec2 m_origin{0.0f};
    glm::vec2 m_value{0.0f};
};

}  // namespace engine
