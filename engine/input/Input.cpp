/*
 * Keeps the current state of axes, buttons, keys, pointer and touches, and answers questions about
 * it by name or by a lasting id. Each frame has to start with beginFrame, which sets the frame
 * number; sources then write through the setters. Presses and releases are stamped with that
 * number, so a "down" or "up" query is a comparison with the current frame and nothing needs
 * resetting. An observer, if set, hears of each change before it is stored. ScriptedInput queues
 * calls and replays them through the same setters when polled.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Returns null for a name that was never set or asked for by id. Asking by name does not add an
// entry.
const Input::ButtonState* Input::find(const ButtonMap& map, std::string_view name) {
    auto it = map.find(name);
    return it == map.end() ? nullptr : &it->second;
}

float Input::axis(std::string_view name) const {
    auto it = m_axes.find(name);
    return it == m_axes.end() ? 0.0f : it->second;
}

bool Input::button(std::string_view name) const {
    auto* s = find(m_buttons, name);
    return s && s->held;
}
bool Input::buttonDown(std::string_view name) const {
    auto* s = find(m_buttons, name);
    // True only during the frame of the press: stamped in frame 10, it holds while m_frame is 10
    // and not in 11. Frame 0 reports no presses or releases, so stamps of 0 cannot count before
    // the first real frame.
    return s && s->downFrame == m_frame && m_frame != 0;
}
bool Input::buttonUp(std::string_view name) const {
    auto* s = find(m_buttons, name);
    return s && s->upFrame == m_frame && m_frame != 0;
}
bool Input::key(std::string_view name) const {
    auto* s = find(m_keys, name);
    return s && s->held;
}
bool Input::keyDown(std::string_view name) const {
    auto* s = find(m_keys, name);
    return s && s->downFrame == m_frame && m_frame != 0;
}
bool Input::keyUp(std::string_view name) const {
    auto* s = find(m_keys, name);
    return s && s->upFrame == m_frame && m_frame != 0;
}

// The maps hold their values in nodes that never move (rehashing relinks
// them) and nothing is ever erased, so a pointer to a value is a lasting id.
InputAxisId Input::axisId(std::string_view name) {
    auto it = m_axes.find(name);
    // The entry is made on demand, so an id can be taken before any source has set the axis. It
    // reads 0 until setAxis writes to the same node.
    if (it == m_axes.end()) it = m_axes.emplace(std::string(name), 0.0f).first;
    InputAxisId id;
    id.m_input = this;
    id.m_value = &it->second;
    id.m_name = &it->first;
    return id;
}

InputButtonId Input::buttonId(std::string_view name) {
    auto it = m_buttons.find(name);
    if (it == m_buttons.end()) it = m_buttons.emplace(std::string(name), ButtonState{}).first;
    InputButtonId id;
    id.m_input = this;
    id.m_state = &it->second;
    id.m_name = &it->first;
    return id;
}

bool Input::button(InputButtonId id) const {
    // An id belongs to the Input that made it; with another one, or when it holds no state, the
    // answer is false.
    if (id.m_input != this || !id.m_state) return false;
    return static_cast<const ButtonState*>(id.m_state)->held;
}
bool Input::buttonDown(InputButtonId id) const {
    if (id.m_input != this || !id.m_state) return false;
    return static_cast<const ButtonState*>(id.m_state)->downFrame == m_frame && m_frame != 0;
}
bool Input::buttonUp(InputButtonId id) const {
    if (id.m_input != this || !id.m_state) return false;
    return static_cast<const ButtonState*>(id.m_state)->upFrame == m_frame && m_frame != 0;
}

std::vector<std::string> Input::keysHeld() const {
    std::vector<std::string> held;
    for (const auto& [name, state] : m_keys)
        if (state.held) held.push_back(name);
    return held;
}

void Input::setAxis(std::string_view name, float value) {
    // The observer gets the clamped value, the same one that is stored: 1.7 arrives as 1.
    if (m_observer) m_observer->onAxis(name, std::clamp(value, -1.0f, 1.0f));
    // Only a clear push selects the controller: a "Pad" axis at 0.6 or -0.6 does, at 0.5 it does
    // not. Small stick movements therefore leave the device as it was.
    if (name.starts_with("Pad") && std::abs(value) > 0.5f) m_device = InputDevice::Controller;
    auto it = m_axes.find(name);
    if (it == m_axes.end()) m_axes.emplace(std::string(name), std::clamp(value, -1.0f, 1.0f));
    else it->second = std::clamp(value, -1.0f, 1.0f);
}

// Stamps only real changes. A key pressed in frame 10 and reported as held again in frame 12 keeps
// downFrame 10, so repeats are not new presses. Press and release within one frame set both
// stamps, and both queries are true although held is already false.
void Input::press(ButtonMap& map, std::string_view name, bool held, std::uint64_t frame) {
    auto it = map.find(name);
    if (it == map.end()) it = map.emplace(std::string(name), ButtonState{}).first;
    ButtonState& s = it->second;
    if (held && !s.held) s.downFrame = frame;
    if (!held && s.held) s.upFrame = frame;
    s.held = held;
}

void Input::setButton(std::string_view name, bool held) {
    if (m_observer) m_observer->onButton(name, held);
    press(m_buttons, name, held, m_frame);
}
void Input::setKey(std::string_view name, bool held) {
    if (m_observer) m_observer->onKey(name, held);
    // Releases do not change the device, so letting go of a key after switching to a controller
    // does not switch back.
    if (held) {
        // "Back" is Escape as well as a controller's back button: it tells nothing about the device.
        if (name.starts_with("Pad")) m_device = InputDevice::Controller;
        else if (name != "Back") m_device = InputDevice::KeyboardMouse;
    }
    press(m_keys, name, held, m_frame);
}

void Input::setPointer(glm::vec2 position) {
    if (m_observer) m_observer->onPointer(position);
    m_pointer = position;
}

void Input::beginTouch(int id, glm::vec2 position) {
    if (m_observer) m_observer->onTouch(TouchPhase::Began, id, position);
    // Touch id 0 counts as mouse and keyboard input; other ids select the touch device.
    m_device = id == 0 ? InputDevice::KeyboardMouse : InputDevice::Touch;
    m_touches.push_back({id, position, {0, 0}, TouchPhase::Began});
    m_pointer = position;
}

void Input::moveTouch(int id, glm::vec2 position) {
    if (m_observer) m_observer->onTouch(TouchPhase::Moved, id, position);
    for (auto& t : m_touches) {
        // A move for an id without a touch in the list changes no touch, yet the pointer still
        // follows it.
        if (t.id == id) {
            t.deltaPosition = position - t.position;
            t.position = position;
            t.phase = TouchPhase::Moved;
        }
    }
    m_pointer = position;
}

void Input::endTouch(int id, glm::vec2 position, bool cancelled) {
    if (m_observer) m_observer->onTouch(cancelled ? TouchPhase::Cancelled : TouchPhase::Ended, id, position);
    for (auto& t : m_touches) {
        if (t.id == id) {
            t.deltaPosition = position - t.position;
            t.position = position;
            // The touch stays in the list with its final phase so that the frame can still see it;
            // the next beginFrame removes it.
            t.phase = cancelled ? TouchPhase::Cancelled : TouchPhase::Ended;
        }
    }
    m_pointer = position;
}

// Has to run before the frame's input is applied: press stamps with m_frame, and changes applied
// earlier would carry the previous number.
void Input::beginFrame(std::uint64_t frame) {
    m_frame = frame;
    // Ended touches were visible for one frame; the rest become stationary until moved.
    m_touches.erase(std::remove_if(m_touches.begin(), m_touches.end(),
                                   [](const Touch& t) {
                                       return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
                                   }),
                    m_touches.end());
    for (auto& t : m_touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
    }
}

// The observer is set only while the wrapped source is polled, so input set from elsewhere at
// other times does not reach it.
void ObservedInputSource::poll(Input& input) {
    input.setObserver(&m_observer);
    m_source->poll(input);
    input.setObserver(nullptr);
}

// The queued call owns its copy of the name, so the caller's string need not last until poll.
void ScriptedInput::setAxis(std::string name, float value) {
    m_queued.push_back([name = std::move(name), value](Input& in) { in.setAxis(name, value); });
}
void ScriptedInput::setButton(std::string name, bool held) {
    m_queued.push_back([name = std::move(name), held](Input& in) { in.setButton(name, held); });
}
void ScriptedInput::setKey(std::string name, bool held) {
    m_queued.push_back([name = std::move(name), held](Input& in) { in.setKey(name, held); });
}
void ScriptedInput::beginTouch(int id, glm::vec2 position) {
    m_queued.push_back([=](Input& in) { in.beginTouch(id, position); });
}
void ScriptedInput::moveTouch(int id, glm::vec2 position) {
    m_queued.push_back([=](Input& in) { in.moveTouch(id, position); });
}
void ScriptedInput::endTouch(int id, glm::vec2 position, bool cancelled) {
    m_queued.push_back([=](Input& in) { in.endTouch(id, position, cancelled); });
}
void ScriptedInput::setPointer(glm::vec2 position) {
    m_queued.push_back([=](Input& in) { in.setPointer(position); });
}

void ScriptedInput::poll(Input& input) {
    if (m_queued.empty()) return;
    // The queue is moved out before it is replayed, so a call that queues more input neither
    // disturbs this loop nor runs in it; that input waits for the next poll. Calls are applied in
    // the order they were queued.
    auto queued = std::move(m_queued);
    m_queued.clear();
    for (auto& apply : queued) apply(input);
}

}  // namespace engine
