#pragma once
// An on-screen button of the touch controls: held while a finger is down on
// it (sliding off does not let go), it holds the input button named
// ButtonName ("Sprint", "Eating", "Jump", "Fire1") through TouchControlsInput.
// A tap shorter than a frame still makes one press and one release.

#include <string>

#include "engine/ui/PointerHandler.h"

namespace engine {

class TouchControlsButton : public PointerHandler {
public:
    std::string ButtonName = "Fire1";

    bool isHeld() const { return m_held > 0; }
    // Presses since the last call (the input kit takes them once per frame).
    int takePresses();

    void onEnable() override;
    void onDisable() override;
    void onPointerDown(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;

private:
    int m_held = 0;
    int m_presses = 0;
};

}  // namespace engine
