#pragma once
// What the player is doing this frame: named axes and buttons (the touch
// controls' "Horizontal", "Vertical", "Sprint", ...), keys by name ("Back",
// "T", "N", "Space", ...), touches and a pointer. Input sources write into it
// once per frame at the input step; components only read it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// The kind of device the player used last: hints and prompts follow it.
enum class InputDevice { KeyboardMouse, Touch, Controller };

struct Touch {
    int id = 0;
    glm::vec2 position{0.0f};  // screen pixels, origin at the bottom left
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

// Hears every write one input source makes, in order, while it writes: a
// session recorder listens here to the devices and the harness, and not to
// input the game derives from them (the touch controls' relay).
class InputObserver {
public:
    virtual ~InputObserver() = default;
    virtual void onAxis(std::string_view name, float value) = 0;
    virtual void onButton(std::string_view name, bool held) = 0;
    virtual void onKey(std::string_view name, bool held) = 0;
    virtual void onPointer(glm::vec2 position) = 0;
    // Began, Moved, Ended or Cancelled.
    virtual void onTouch(TouchPhase phase, int id, glm::vec2 position) = 0;
};

// A named axis or button looked up once, then read every frame without
// hashing its name (Input::axisId, Input::buttonId). It stays valid as long
// as the Input it came from; an unset one reads as 0 / not held.
// name() is the name it was resolved from, kept by the Input: a holder can
// tell whether a name it was given still matches without keeping a copy.
class InputAxisId {
public:
    InputAxisId() = default;
    bool valid() const { return m_value != nullptr; }
    std::string_view name() const { return m_name ? std::string_view(*m_name) : std::string_view(); }

private:
    friend class Input;
    const class Input* m_input = nullptr;
    const float* m_value = nullptr;
    const std::string* m_name = nullptr;
};

class InputButtonId {
public:
    InputButtonId() = default;
    bool valid() const { return m_state != nullptr; }
    std::string_view name() const { return m_name ? std::string_view(*m_name) : std::string_view(); }

private:
    friend class Input;
    const class Input* m_input = nullptr;
    const void* m_state = nullptr;
    const std::string* m_name = nullptr;
};

class Input {
public:
    // Reading.
    float axis(std::string_view name) const;
    bool button(std::string_view name) const;      // held
    bool buttonDown(std::string_view name) const;  // went down this frame
    bool buttonUp(std::string_view name) const;    // went up this frame
    // Names resolved once: the name's slot is made (reading 0 / not held) if no
    // source has written it yet, so an id taken before the first frame works.
    InputAxisId axisId(std::string_view name);
    InputButtonId buttonId(std::string_view name);
    float axis(InputAxisId id) const { return id.m_input == this && id.m_value ? *id.m_value : 0.0f; }
    bool button(InputButtonId id) const;
    bool buttonDown(InputButtonId id) const;
    bool buttonUp(InputButtonId id) const;
    bool key(std::string_view name) const;
    bool keyDown(std::string_view name) const;
    bool keyUp(std::string_view name) const;
    const std::vector<Touch>& touches() const { return m_touches; }
    glm::vec2 pointerPosition() const { return m_pointer; }
    std::uint64_t frame() const { return m_frame; }
    // The keys held now, by name.
    std::vector<std::string> keysHeld() const;
    // Keyboard and mouse until a finger (a touch other than the mouse's touch 0) or a
    // controller (a "Pad..." key, or a "Pad..." axis pushed past half) is used, and so on.
    InputDevice lastDevice() const { return m_device; }

    // Writing, for input sources.
    void setAxis(std::string_view name, float value);
    void setButton(std::string_view name, bool held);
    void setKey(std::string_view name, bool held);
    void setPointer(glm::vec2 position);
    void beginTouch(int id, glm::vec2 position);
    void moveTouch(int id, glm::vec2 position);
    void endTouch(int id, glm::vec2 position, bool cancelled = false);

    // Called by the world at the input step: starts frame `frame`, drops ended touches.
    void beginFrame(std::uint64_t frame);

    // The observer told of the writes that follow; nullptr for none.
    void setObserver(InputObserver* observer) { m_observer = observer; }

private:
    struct ButtonState {
        bool held = false;
        std::uint64_t downFrame = 0;
        std::uint64_t upFrame = 0;
    };
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using ButtonMap = std::unordered_map<std::string, ButtonState, StringHash, std::equal_to<>>;
    static void press(ButtonMap& map, std::string_view name, bool held, std::uint64_t frame);
    static const ButtonState* find(const ButtonMap& map, std::string_view name);

    std::unordered_map<std::string, float, StringHash, std::equal_to<>> m_axes;
    ButtonMap m_buttons;
    ButtonMap m_keys;
    std::vector<Touch> m_touches;
    glm::vec2 m_pointer{0.0f};
    std::uint64_t m_frame = 0;
    InputDevice m_device = InputDevice::KeyboardMouse;
    InputObserver* m_observer = nullptr;
};

// A source of input polled once per frame (the window, the script harness).
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void poll(Input& input) = 0;
};

// Another source, polled with an observer listening to what it writes.
class ObservedInputSource final : public InputSource {
public:
    ObservedInputSource(std::shared_ptr<InputSource> source, InputObserver& observer)
        : m_source(std::move(source)), m_observer(observer) {}
    void poll(Input& input) override;

private:
    std::shared_ptr<InputSource> m_source;
    InputObserver& m_observer;
};

// Input queued by code and applied at the next input step: the harness and tests use it.
class ScriptedInput final : public InputSource {
public:
    void setAxis(std::string name, float value);
    void setButton(std::string name, bool held);
    void setKey(std::string name, bool held);
    void beginTouch(int id, glm::vec2 position);
    void moveTouch(int id, glm::vec2 position);
    void endTouch(int id, glm::vec2 position, bool cancelled = false);
    void setPointer(glm::vec2 position);
    void poll(Input& input) override;

private:
    std::vector<std::function<void(Input&)>> m_queued;
};

}  // namespace engine
