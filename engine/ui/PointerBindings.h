#pragma once
// Press and release listeners for an element, for hold buttons: OnPointerDown
// runs when a pointer goes down on the element, OnPointerUp when that pointer
// comes up again, wherever it is by then. Component code can do the same by
// overriding onPointerDown and onPointerUp on a component of the element.

#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class PointerBindings : public PointerHandler {
public:
    UiEvent<> OnPointerDown;
    UiEvent<> OnPointerUp;

    // Pointers down on it now.
    bool isHeld() const { return m_held > 0; }

    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void onDisable() override { m_held = 0; }

private:
    int m_held = 0;
};

}  // namespace engine
