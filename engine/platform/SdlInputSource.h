#pragma once
// The window's input: SDL events become the engine's touches, keys and axes
// at the next input step.
//   - the mouse is touch 0 (left button), plus the key "MouseLeft"; a
//     right-drag writes "LookX"/"LookY" the way the look pad does;
//   - each finger of a touch screen is a touch of its own (ids from 1);
//   - keys get the names the game and the touch-controls kit read ("W",
//     "Shift", "Ctrl", "Space", "Up", "Back" for Escape and the Android back
//     key, "F3", ...);
//   - a game controller's sticks are the axes "PadLeftX", "PadLeftY",
//     "PadRightX", "PadRightY" (up and right positive) and its buttons the
//     keys "PadA", "PadB", "PadX", "PadY", "PadLeftStick", ...; with two or
//     more controllers a button is down while any of them holds it and an
//     axis reads the stick pushed furthest, so a resting second pad's drift
//     never steals the stick from the one in use; a controller pulled out
//     lets go of what it held (its buttons up, its sticks back to rest);
//   - typed text goes to the focused input field.
// A touch that starts and ends between two frames still lasts one frame, so
// a quick tap is a press and, a frame later, a release. A press the window's
// own overlay takes (an ad's close button, a consent dialog) never becomes a
// touch. Losing the window's focus lets go of every key and touch.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/Input.h"

// SDL stays out of this header, so the app can hold an input source without SDL's headers.
union SDL_Event;
struct _SDL_GameController;

namespace engine::platform {

class SdlInputSource final : public InputSource {
public:
    // Look axis units per pixel of right-drag (the look pad gives 0.05 per canvas unit).
    static constexpr float kMouseLookPerPixel = 0.05f;

    // Window points and drawable pixels differ on high-density screens.
    void setScreen(glm::ivec2 windowPoints, glm::ivec2 drawablePixels);
    glm::ivec2 drawableSize() const { return m_drawable; }

    // Takes one SDL event (the window's loop passes every event here).
    void handle(const SDL_Event& event);
    void poll(Input& input) override;

    // Asked first on every press; true takes the press away from the game.
    std::function<bool(glm::vec2 screenPoint)> pressFilter;
    std::function<void(const std::string& text)> onText;
    std::function<void(bool focused)> onFocus;

    // The name the game reads for a key, or "" for a key the game has no use for.
    static std::string keyName(std::int32_t key);  // an SDL_Keycode
    static std::string padButtonName(std::uint8_t button);
    static std::string padAxisName(std::uint8_t axis);

    // Touch ids in use by fingers, for tests.
    std::size_t fingersDown() const { return m_fingers.size(); }

private:
    using Op = std::function<void(Input&)>;
    struct Queued {
        int touch;    // -1: not a touch operation
        bool begins;  // the touch goes down
        Op op;
    };
    glm::vec2 mousePoint(int x, int y) const;
    void queue(Op op, int touch = -1, bool begins = false) { m_queue.push_back({touch, begins, std::move(op)}); }
    void releaseEverything();

    glm::ivec2 m_window{1280, 720};
    glm::ivec2 m_drawable{1280, 720};
    std::vector<Queued> m_queue;
    std::set<std::string> m_heldKeys;
    bool m_mouseTouch = false;      // touch 0 is down
    bool m_mouseSwallowed = false;  // the overlay took the left press
    bool m_rightHeld = false;
    glm::vec2 m_look{0.0f};
    bool m_lookWritten = false;
    // SDL's finger ids (SDL_FingerID, 64-bit) and joystick ids (SDL_JoystickID, 32-bit).
    std::map<std::int64_t, int> m_fingers;
    std::set<std::int64_t> m_swallowedFingers;
    std::unordered_map<std::int32_t, _SDL_GameController*> m_pads;
    // What each controller (by joystick instance id) holds now: the game sees them merged.
    struct PadHeld {
        std::map<std::string, float> axes;
        std::set<std::string> buttons;
    };
    std::map<std::int32_t, PadHeld> m_padHeld;
    void padAxis(std::int32_t pad, const std::string& name, float value);
    void padButton(std::int32_t pad, const std::string& name, bool down);
    void padGone(std::int32_t pad);
    float mergedAxis(const std::string& name) const;
    bool anyPadHolds(const std::string& name) const;
};

}  // namespace engine::platform
