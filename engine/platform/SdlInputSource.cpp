/*
 * Translates SDL events into small operations that wait in a queue until poll runs them on the
 * Input. handle updates the record of held keys, touches and controllers at once, so later events
 * and a loss of focus are judged by what SDL has reported, not by what the Input has seen so far.
 * Text, focus changes and the press filter skip the queue and are called directly from handle.
 * Right-drag movement is summed apart from the queue and turned into look axes once per poll.
 */
#include "engine/platform/SdlInputSource.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cctype>

namespace engine::platform {

void SdlInputSource::setScreen(glm::ivec2 windowPoints, glm::ivec2 drawablePixels) {
    // At least 1 in each direction, because mousePoint and the look drag divide by the window
    // size, which could otherwise be zero.
    m_window = glm::max(windowPoints, glm::ivec2(1));
    m_drawable = glm::max(drawablePixels, glm::ivec2(1));
}

glm::vec2 SdlInputSource::mousePoint(int x, int y) const {
    // With a 1280x720 window drawn at 2560x1440 the ratio is 2, so a mouse at (100, 50) becomes
    // (200, 1340).
    const glm::vec2 ratio = glm::vec2(m_drawable) / glm::vec2(m_window);
    // SDL counts from the top left; the engine from the bottom left.
    return {float(x) * ratio.x, float(m_drawable.y) - float(y) * ratio.y};
}

std::string SdlInputSource::keyName(std::int32_t key) {
    // SDL's codes for letters are lower-case ASCII, so the W key arrives as 'w' and is named "W".
    if (key >= SDLK_a && key <= SDLK_z) return std::string(1, char(std::toupper(int(key))));
    if (key >= SDLK_0 && key <= SDLK_9) return std::string(1, char(key));
    if (key >= SDLK_F1 && key <= SDLK_F12) return "F" + std::to_string(key - SDLK_F1 + 1);
    switch (key) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return "Shift";
        case SDLK_LCTRL:
        case SDLK_RCTRL: return "Ctrl";
        case SDLK_LALT:
        case SDLK_RALT: return "Alt";
        case SDLK_SPACE: return "Space";
        case SDLK_UP: return "Up";
        case SDLK_DOWN: return "Down";
        case SDLK_LEFT: return "Left";
        case SDLK_RIGHT: return "Right";
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return "Back";
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return "Return";
        case SDLK_TAB: return "Tab";
        case SDLK_BACKSPACE: return "Backspace";
        default: return "";
    }
}

std::string SdlInputSource::padButtonName(std::uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return "PadA";
        case SDL_CONTROLLER_BUTTON_B: return "PadB";
        case SDL_CONTROLLER_BUTTON_X: return "PadX";
        case SDL_CONTROLLER_BUTTON_Y: return "PadY";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "PadLeftStick";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "PadRightStick";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "PadLeftShoulder";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "PadRightShoulder";
        case SDL_CONTROLLER_BUTTON_START: return "PadStart";
        // Shares its name with Escape and the Android back key, so the game has one key to read
        // for going back.
        case SDL_CONTROLLER_BUTTON_BACK: return "Back";
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return "PadUp";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "PadDown";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "PadLeft";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "PadRight";
        default: return "";
    }
}

std::string SdlInputSource::padAxisName(std::uint8_t axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return "PadLeftX";
        case SDL_CONTROLLER_AXIS_LEFTY: return "PadLeftY";
        case SDL_CONTROLLER_AXIS_RIGHTX: return "PadRightX";
        case SDL_CONTROLLER_AXIS_RIGHTY: return "PadRightY";
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return "PadLeftTrigger";
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return "PadRightTrigger";
        default: return "";
    }
}

// Picks the value furthest from zero and keeps its sign: 0.1 on one pad and -0.8 on another give
// -0.8. On a tie the pad with the lower id wins, as the map is ordered and the comparison is
// strict. With no pad reporting the axis the result is 0.
float SdlInputSource::mergedAxis(const std::string& name) const {
    float out = 0.0f;
    for (const auto& [pad, held] : m_padHeld) {
        auto it = held.axes.find(name);
        if (it != held.axes.end() && std::abs(it->second) > std::abs(out)) out = it->second;
    }
    return out;
}

bool SdlInputSource::anyPadHolds(const std::string& name) const {
    return std::any_of(m_padHeld.begin(), m_padHeld.end(), [&](const auto& p) { return p.second.buttons.count(name) > 0; });
}

void SdlInputSource::padAxis(std::int32_t pad, const std::string& name, float value) {
    // Stored before merging, so the merge counts the new value. If this pad reports 0.02 while
    // another holds 0.9, the Input is sent 0.9 again.
    m_padHeld[pad].axes[name] = value;
    const float merged = mergedAxis(name);
    queue([name, merged](Input& in) { in.setAxis(name, merged); });
}

void SdlInputSource::padButton(std::int32_t pad, const std::string& name, bool down) {
    // Read before and after the change, so a key operation is queued just when the merged state
    // flips. With two pads holding PadA, letting go of one queues nothing and letting go of the
    // second queues the release.
    const bool wasDown = anyPadHolds(name);
    if (down) m_padHeld[pad].buttons.insert(name);
    else m_padHeld[pad].buttons.erase(name);
    const bool isDown = anyPadHolds(name);
    if (isDown == wasDown) return;  // another pad still holds it, or already held it
    if (isDown) m_heldKeys.insert(name);
    else m_heldKeys.erase(name);
    queue([name, isDown](Input& in) { in.setKey(name, isDown); });
}

void SdlInputSource::padGone(std::int32_t pad) {
    auto it = m_padHeld.find(pad);
    // A pad pulled out mid-push must not leave the player walking, nor a button held down.
    std::set<std::string> axes = {"PadLeftX", "PadLeftY", "PadRightX", "PadRightY"};
    std::set<std::string> buttons;
    // A pad that never reported anything has no entry here; the four stick axes are still written
    // again below.
    if (it != m_padHeld.end()) {
        for (const auto& [name, value] : it->second.axes) axes.insert(name);
        buttons = it->second.buttons;
        // Its names are copied first, then the entry goes before the merges below, so the departed
        // pad's last values no longer count and a remaining pad's stick takes over.
        m_padHeld.erase(it);
    }
    for (const std::string& name : axes) {
        const float merged = mergedAxis(name);
        queue([name, merged](Input& in) { in.setAxis(name, merged); });
    }
    for (const std::string& name : buttons) {
        // Still down on another pad, so the key stays held.
        if (anyPadHolds(name)) continue;
        m_heldKeys.erase(name);
        queue([name](Input& in) { in.setKey(name, false); });
    }
}

void SdlInputSource::releaseEverything() {
    // The set also contains the mouse buttons and the controllers' buttons, so this loop releases
    // those as well as the keyboard.
    for (const std::string& key : m_heldKeys) queue([key](Input& in) { in.setKey(key, false); });
    m_heldKeys.clear();
    if (m_mouseTouch) {
        // Queued under touch 0, so it stays behind a press that poll has not run yet. No event
        // supplies a position here, so the pointer's is read when the operation runs.
        queue([](Input& in) { in.endTouch(0, in.pointerPosition(), true); }, 0, false);
        m_mouseTouch = false;
    }
    for (const auto& [finger, id] : m_fingers) {
        // Copied into the operation, since m_fingers is emptied below, before poll gets to run it.
        const int touch = id;
        // Ends the touch where the Input last had it; if the Input no longer lists that id,
        // nothing happens.
        queue([touch](Input& in) {
            for (const Touch& t : in.touches())
                if (t.id == touch) in.endTouch(touch, t.position, true);
        }, touch, false);
    }
    m_fingers.clear();
    // With the swallowed presses forgotten too, a release that arrives later matches no record and
    // is ignored.
    m_swallowedFingers.clear();
    m_mouseSwallowed = false;
    m_rightHeld = false;
    // The controllers' buttons were let go above; their sticks come back to rest too, until moved again.
    for (auto& [pad, held] : m_padHeld) {
        // Emptied so that a late button release finds no change in the merged state and queues
        // nothing.
        held.buttons.clear();
        for (auto& [name, value] : held.axes) {
            if (value == 0.0f) continue;
            // The stored value is reset as well as the Input's; otherwise the next merge would
            // bring the old push back.
            value = 0.0f;
            queue([axis = name](Input& in) { in.setAxis(axis, 0.0f); });
        }
    }
}

void SdlInputSource::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is dropped, so holding a key queues one press, and holding Backspace
            // sends one "\b".
            if (e.key.repeat) break;
            const std::string name = keyName(e.key.keysym.sym);
            if (name.empty()) break;
            const bool down = e.type == SDL_KEYDOWN;
            if (down) m_heldKeys.insert(name);
            else m_heldKeys.erase(name);
            queue([name, down](Input& in) { in.setKey(name, down); });
            // SDL sends no text event for Backspace, so the text receiver gets it as a control
            // character.
            if (down && name == "Backspace" && onText) onText("\b");
            break;
        }
        case SDL_TEXTINPUT:
            if (onText) onText(e.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // fingers arrive as fingers
            const glm::vec2 p = mousePoint(e.button.x, e.button.y);
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (e.button.button == SDL_BUTTON_LEFT) {
                if (down) {
                    // Touch 0 is already down, and a second begin would have no release of its
                    // own.
                    if (m_mouseTouch) break;
                    // The filter is asked right away, in engine coordinates. The flag makes the
                    // matching release disappear too, so the game does not see half a click.
                    if (pressFilter && pressFilter(p)) {
                        m_mouseSwallowed = true;
                        break;
                    }
                    m_mouseTouch = true;
                    m_heldKeys.insert("MouseLeft");
                    // Pointer, touch and key change in one operation under touch 0. A release in
                    // the same frame is therefore held back as a whole, and "MouseLeft" lasts as
                    // long as the touch.
                    queue([p](Input& in) {
                        in.setPointer(p);
                        in.beginTouch(0, p);
                        in.setKey("MouseLeft", true);
                    }, 0, true);
                } else {
                    if (m_mouseSwallowed) {
                        m_mouseSwallowed = false;
                        break;
                    }
                    // No touch to end, for instance when losing focus has already ended it.
                    if (!m_mouseTouch) break;
                    m_mouseTouch = false;
                    m_heldKeys.erase("MouseLeft");
                    queue([p](Input& in) {
                        in.setPointer(p);
                        in.endTouch(0, p);
                        in.setKey("MouseLeft", false);
                    }, 0, false);
                }
            } else if (e.button.button == SDL_BUTTON_RIGHT) {
                m_rightHeld = down;
                if (down) m_heldKeys.insert("MouseRight");
                else m_heldKeys.erase("MouseRight");
                queue([down](Input& in) { in.setKey("MouseRight", down); });
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            const glm::vec2 p = mousePoint(e.motion.x, e.motion.y);
            // During a drag the pointer moves with touch 0, so it cannot overtake a press or
            // release still waiting. Otherwise it is no touch operation and runs at the next poll.
            if (m_mouseTouch) queue([p](Input& in) { in.setPointer(p); in.moveTouch(0, p); }, 0, false);
            else queue([p](Input& in) { in.setPointer(p); });
            if (m_rightHeld) {
                const glm::vec2 ratio = glm::vec2(m_drawable) / glm::vec2(m_window);
                // Summed over all motion events until poll takes it, in drawable pixels with up
                // positive. At a ratio of 2, a motion of (5, 3) adds (10, -6).
                m_look += glm::vec2(float(e.motion.xrel) * ratio.x, -float(e.motion.yrel) * ratio.y);
            }
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions from the top left. On a 1280x720 drawable,
            // (0.25, 0.25) becomes (320, 540).
            const glm::vec2 p(e.tfinger.x * float(m_drawable.x), (1.0f - e.tfinger.y) * float(m_drawable.y));
            const SDL_FingerID finger = e.tfinger.fingerId;
            if (e.type == SDL_FINGERDOWN) {
                // A repeated down for a finger already known must not claim a second id.
                if (m_fingers.count(finger) || m_swallowedFingers.count(finger)) break;
                if (pressFilter && pressFilter(p)) {
                    m_swallowedFingers.insert(finger);
                    break;
                }
                // Takes the lowest free id, since SDL's own finger ids can be any 64-bit value:
                // with 1 and 3 in use the new finger gets 2. Counting starts at 1 because 0
                // belongs to the mouse.
                int id = 1;
                while (std::any_of(m_fingers.begin(), m_fingers.end(), [&](auto& f) { return f.second == id; })) ++id;
                m_fingers[finger] = id;
                queue([id, p](Input& in) { in.beginTouch(id, p); }, id, true);
            } else if (e.type == SDL_FINGERMOTION) {
                auto it = m_fingers.find(finger);
                // Swallowed fingers are not in this map, so their movement stops here.
                if (it == m_fingers.end()) break;
                const int id = it->second;
                queue([id, p](Input& in) { in.moveTouch(id, p); }, id, false);
            } else {
                // The release of a swallowed press is used up here, which also lets the same
                // finger id press again.
                if (m_swallowedFingers.erase(finger)) break;
                auto it = m_fingers.find(finger);
                if (it == m_fingers.end()) break;
                const int id = it->second;
                // The id is free at once. A new finger may reuse it before poll runs, because
                // operations with the same id keep their order.
                m_fingers.erase(it);
                queue([id, p](Input& in) { in.endTouch(id, p); }, id, false);
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // On arrival `which` is a device index, while removal, axis and button events carry
            // the instance id. The pad is therefore stored under its instance id.
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
                m_pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = m_pads.find(e.cdevice.which);
            if (it != m_pads.end()) {
                SDL_GameControllerClose(it->second);
                m_pads.erase(it);
            }
            // Comes after closing the device and needs only the id, so held input is let go even
            // if the pad was not in m_pads.
            padGone(e.cdevice.which);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const std::string name = padAxisName(e.caxis.axis);
            if (name.empty()) break;
            // SDL's range is lopsided: -32768 / 32767 falls just below -1, and the clamp brings it
            // back.
            float v = std::clamp(float(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
            // SDL's sticks grow downwards; the game's axes grow upwards.
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY || e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY) v = -v;
            padAxis(e.caxis.which, name, v);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const std::string name = padButtonName(e.cbutton.button);
            if (name.empty()) break;
            padButton(e.cbutton.which, name, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // The releases are queued before onFocus is told, but reach the Input at the next
                // poll.
                releaseEverything();
                if (onFocus) onFocus(false);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                if (onFocus) onFocus(true);
            }
            break;
        default: break;
    }
}

void SdlInputSource::poll(Input& input) {
    // A touch that went down this frame is seen down for the whole frame: what
    // follows it (a move, the release) waits for the next one, in order.
    std::vector<Queued> later;
    // Touches whose press ran during this call.
    std::set<int> begunNow;
    // Touches with an operation held back. Whatever follows for the same touch must wait as well,
    // or a release could overtake its move.
    std::set<int> waiting;
    for (auto& q : m_queue) {
        // Two quick taps with one id queue down, up, down, up. The first poll runs the first down,
        // the second runs up and down, and the third runs the last up. Operations with touch -1 do
        // not wait.
        if (q.touch >= 0 && (waiting.count(q.touch) || begunNow.count(q.touch))) {
            waiting.insert(q.touch);
            later.push_back(std::move(q));
            continue;
        }
        q.op(input);
        if (q.touch >= 0 && q.begins) begunNow.insert(q.touch);
    }
    // Held-back operations go to the front of the next poll, ahead of what handle adds afterwards.
    m_queue = std::move(later);

    // A drag of 12 pixels gives 0.6; 30 pixels would give 1.5 and is cut to 1.
    const glm::vec2 look = glm::clamp(m_look * kMouseLookPerPixel, glm::vec2(-1.0f), glm::vec2(1.0f));
    m_look = glm::vec2(0.0f);
    // Only written while it says something, so an idle mouse leaves the look pad's axes alone.
    if (look != glm::vec2(0.0f) || m_lookWritten) {
        input.setAxis("LookX", look.x);
        input.setAxis("LookY", look.y);
        // Keeps the writing going for one poll after the drag stops, so the axes are set back to 0
        // once and then left alone.
        m_lookWritten = look != glm::vec2(0.0f);
    }
}

}  // namespace engine::platform
