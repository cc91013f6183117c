#pragma once
// The base of the elements a player operates: buttons, sliders, scroll bars
// and input fields. One takes input only while it is interactable: its own
// Interactable flag, enabled on an active object, and every canvas group
// above it interactable.

#include "engine/ui/PointerHandler.h"

namespace engine {

class Selectable : public PointerHandler {
public:
    bool Interactable = true;

    bool interactable() const { return Interactable; }
    void setInteractable(bool interactable);
    // Its own flag, its enabled state and the canvas groups above it together.
    bool isInteractable() const;
    // A pointer went down on it and has not come up yet.
    bool isPressed() const { return m_pressCount > 0; }

    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void onDisable() override;

private:
    int m_pressCount = 0;
};

}  // namespace engine
