#pragma once
// Where the touch controls, the keyboard and a game controller meet
// (order 510, just after the interface has routed this frame's touches). It
// reads the on-screen stick, buttons and look pad and the desktop keys, and
// writes the game's named input:
//   axes "Horizontal", "Vertical"  the stick; W A S D and the arrow keys; a controller's left stick
//   axes "LookX", "LookY"          the look pad; a controller's right stick
//   buttons "Sprint"   Shift, a controller's left-stick click
//           "Eating"   E, a controller's B
//           "Jump"     Space, a controller's A
//           "Fire1"    the left mouse button (key "MouseLeft"), Ctrl, a controller's X
// The window reports controllers as the axes "PadLeftX", "PadLeftY",
// "PadRightX", "PadRightY" and the keys "PadA", "PadB", "PadX",
// "PadLeftStick". Every other key ("N", "T", "Back") reaches the game as it
// came; right-drag on desktop is turned into "LookX"/"LookY" by the window.
//
// A finger on the stick wins over the keys, the keys over a controller. The
// values reach world.input() at the next frame's input step, so a press seen
// in this frame's interface routing is a button that went down in the next
// frame, which is when the game's per-frame steps read it. A value is only
// written when the kit's own value changes, so axes and buttons set by other
// sources (a harness script) are not overwritten by an idle kit.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Handle.h"

namespace engine {

class World;
class ScriptedInput;
class TouchControlsStick;
class TouchControlsButton;
class TouchControlsLookPad;

class TouchControlsInput final : public EngineSystem {
public:
    static constexpr int kOrder = 510;
    // What a controller's right stick held fully over writes to the look axes each frame.
    static constexpr float kPadLookPerFrame = 0.5f;
    static constexpr float kPadDeadZone = 0.15f;

    explicit TouchControlsInput(World& world);
    static TouchControlsInput* of(World& world);

    void add(TouchControlsStick& stick);
    void remove(TouchControlsStick& stick);
    void add(TouchControlsButton& button);
    void remove(TouchControlsButton& button);
    void add(TouchControlsLookPad& pad);
    void remove(TouchControlsLookPad& pad);

    void animate(World& world, float dt, float unscaledDt) override;

private:
    World& m_world;
    std::shared_ptr<ScriptedInput> m_relay;
    std::vector<Ref<TouchControlsStick>> m_sticks;
    std::vector<Ref<TouchControlsButton>> m_buttons;
    std::vector<Ref<TouchControlsLookPad>> m_lookPads;
    std::unordered_map<std::string, float> m_axesWritten;
    std::unordered_map<std::string, bool> m_buttonsWritten;
    // What this frame wants written, by name (ordered, so values are written in name order).
    struct ButtonWant {
        bool held = false;
        bool tapped = false;
    };
    std::map<std::string, float> m_axesWanted;
    std::map<std::string, bool> m_axesFingered;
    std::map<std::string, ButtonWant> m_buttonsWanted;
};

}  // namespace engine
