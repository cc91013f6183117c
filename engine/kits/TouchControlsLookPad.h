#pragma once
// The look pad: an area (usually the right half of the screen) where a
// dragged finger turns the view. Each frame it writes the finger's travel
// during that frame, in canvas units times Sensitivity, to the axes named by
// XAxis and YAxis ("LookX", "LookY"; right and up positive), and 0 in a frame
// without travel. The input layer keeps axes within -1..1, so with the
// default Sensitivity a travel of 20 canvas units in a frame is the most one
// frame can carry. A camera turns by the value times its own degrees per unit.

#include <string>

#include <glm/glm.hpp>

#include "engine/ui/PointerHandler.h"

namespace engine {

class TouchControlsLookPad : public PointerHandler {
public:
    std::string XAxis = "LookX";
    std::string YAxis = "LookY";
    float Sensitivity = 0.05f;

    bool isTouched() const { return m_pointer >= 0; }
    // The travel since the last call, times Sensitivity.
    glm::vec2 takeLook();

    void onEnable() override;
    void onDisable() override;
    void onPointerDown(const PointerEvent& event) override;
    void onPointerDrag(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;

private:
    int m_pointer = -1;
    glm::vec2 m_travel{0.0f};
};

}  // namespace engine
