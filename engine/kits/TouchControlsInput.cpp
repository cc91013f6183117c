/*
 * Once per frame animate() merges touch controls, keys and controller into one set of named axes
 * and buttons. Controls enter and leave the lists through add() and remove(). Each pass resets the
 * wanted tables, fills them from every source, compares them with the values last written and
 * hands only the differences to m_relay, which the constructor gave to the world as an input
 * source. takeLook() and takePresses() empty what they return, so a second reader in the same
 * frame would miss input.
 */
#include "engine/kits/TouchControlsInput.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/kits/TouchControlsButton.h"
#include "engine/kits/TouchControlsLookPad.h"
#include "engine/kits/TouchControlsStick.h"
#include "engine/ui/UiFocus.h"

namespace engine {

namespace {

// Initialising this constant registers the factory, so a world can build the system without this
// code being called by name.
const bool registered = registerSystem(TouchControlsInput::kOrder, [](World& w) -> std::unique_ptr<EngineSystem> {
    return std::make_unique<TouchControlsInput>(w);
});

struct KeyAxis {
    const char* axis;
    std::vector<const char*> positive;
    std::vector<const char*> negative;
    const char* pad;
};

const std::vector<KeyAxis>& keyAxes() {
    static const std::vector<KeyAxis> table = {
        {"Horizontal", {"D", "Right"}, {"A", "Left"}, "PadLeftX"},
        {"Vertical", {"W", "Up"}, {"S", "Down"}, "PadLeftY"},
    };
    return table;
}

struct KeyButton {
    const char* button;
    std::vector<const char*> keys;
};

const std::vector<KeyButton>& keyButtons() {
    static const std::vector<KeyButton> table = {
        {"Sprint", {"Shift", "PadLeftStick"}},
        {"Eating", {"E", "PadB"}},
        {"Jump", {"Space", "PadA"}},
        {"Fire1", {"MouseLeft", "Ctrl", "PadX"}},
    };
    return table;
}

template <class T>
void addOnce(std::vector<Ref<T>>& list, T& item) {
    // The list is searched first, so enabling a control that is still listed does not make
    // animate() read it twice.
    const Ref<T> ref(&item);
    if (std::find(list.begin(), list.end(), ref) == list.end()) list.push_back(ref);
}

template <class T>
void removeFrom(std::vector<Ref<T>>& list, T& item) {
    const Ref<T> ref(&item);
    // Also drops references whose component is gone, so the list does not gather dead entries.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Ref<T>& r) { return r == ref || !r; }), list.end());
}

// Keys an open menu has taken (UiFocus) are not the player's controls until they are let go.
bool mine(const UiFocus* focus, const char* key) { return !focus || !focus->ownsKey(key); }

bool anyHeld(const Input& in, const UiFocus* focus, const std::vector<const char*>& keys) {
    return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return in.key(k) && mine(focus, k); });
}

// A key that went down and came up between two frames still counts as a press.
bool anyTapped(const Input& in, const UiFocus* focus, const std::vector<const char*>& keys) {
    // The key must be up again by now: one still down is left to anyHeld(), and counting it here
    // too would make it a tap as well.
    return std::any_of(keys.begin(), keys.end(),
                       [&](const char* k) { return in.keyDown(k) && !in.key(k) && mine(focus, k); });
}

}  // namespace

TouchControlsInput::TouchControlsInput(World& world) : m_world(world), m_relay(std::make_shared<ScriptedInput>()) {
    (void)registered;
    // The world and this system share the relay: what animate() sets on it reaches the game as
    // input.
    m_world.addInputSource(m_relay);
}

TouchControlsInput* TouchControlsInput::of(World& world) { return world.system<TouchControlsInput>(); }

void TouchControlsInput::add(TouchControlsStick& stick) { addOnce(m_sticks, stick); }
void TouchControlsInput::remove(TouchControlsStick& stick) { removeFrom(m_sticks, stick); }
void TouchControlsInput::add(TouchControlsButton& button) { addOnce(m_buttons, button); }
void TouchControlsInput::remove(TouchControlsButton& button) { removeFrom(m_buttons, button); }
void TouchControlsInput::add(TouchControlsLookPad& pad) { addOnce(m_lookPads, pad); }
void TouchControlsInput::remove(TouchControlsLookPad& pad) { removeFrom(m_lookPads, pad); }

void TouchControlsInput::animate(World& world, float, float) {
    const Input& in = world.input();
    const UiFocus* focus = UiFocus::of(world);
    // While an open menu owns the sticks, both controller sticks read as 0 below, for walking and
    // for looking.
    const bool padsFree = !focus || !focus->ownsSticks();

    // The frame's tables are kept from frame to frame and only reset, so a steady frame
    // allocates nothing; a name, once seen, stays in them.
    auto& axes = m_axesWanted;
    auto& fingered = m_axesFingered;
    auto& buttons = m_buttonsWanted;
    // Values are reset but names stay, so an axis whose control has gone is still compared below
    // and returns to 0.
    for (auto& [name, value] : axes) value = 0.0f;
    for (auto& [name, held] : fingered) held = false;
    for (auto& [name, want] : buttons) want = ButtonWant{};

    // Axes: every axis the kit has written before goes back to 0 unless something holds it.
    for (const auto& [name, value] : m_axesWritten) axes[name] = 0.0f;
    for (const auto& entry : keyAxes()) axes[entry.axis] = 0.0f;
    axes["LookX"] = 0.0f;
    axes["LookY"] = 0.0f;

    for (const auto& ref : m_sticks) {
        const TouchControlsStick* stick = ref.get();
        // An untouched stick is skipped so that it cannot zero an axis another stick holds. If two
        // touched sticks name the same axis, the later one in the list wins.
        if (!stick || !stick->isTouched()) continue;
        axes[stick->HorizontalAxis] = stick->value().x;
        axes[stick->VerticalAxis] = stick->value().y;
        fingered[stick->HorizontalAxis] = fingered[stick->VerticalAxis] = true;
    }
    for (const auto& entry : keyAxes()) {
        // Goes by touch and not by value: a finger resting in the dead zone gives 0 and still
        // shuts out keys and controller.
        if (fingered[entry.axis]) continue;
        const float keys =
            (anyHeld(in, focus, entry.positive) ? 1.0f : 0.0f) - (anyHeld(in, focus, entry.negative) ? 1.0f : 0.0f);
        const float pad = padsFree ? in.axis(entry.pad) : 0.0f;
        // Opposite keys cancel, and the controller then decides: with A and D held, keys is 0, so
        // a pad value of 0.4 passes while 0.1 is inside the 0.15 dead zone and gives 0.
        axes[entry.axis] = keys != 0.0f ? keys : (std::abs(pad) > kPadDeadZone ? pad : 0.0f);
    }
    for (const auto& ref : m_lookPads) {
        if (TouchControlsLookPad* pad = ref.get()) {
            const glm::vec2 look = pad->takeLook();
            // Added and not assigned, so several pads on one axis sum up, and the controller's
            // right stick adds to them below.
            axes[pad->XAxis] += look.x;
            axes[pad->YAxis] += look.y;
        }
    }
    for (const auto& [axis, pad] : {std::pair{"LookX", "PadRightX"}, std::pair{"LookY", "PadRightY"}}) {
        const float v = padsFree ? in.axis(pad) : 0.0f;
        // A stick at 0.8 adds 0.8 * 0.5 = 0.4 to the axis.
        if (std::abs(v) > kPadDeadZone) axes[axis] += v * kPadLookPerFrame;
    }
    for (const auto& [name, value] : axes) {
        // Clamped before the comparison, so a sum that moves from 1.5 to 2 stays 1 and is not
        // written again.
        const float v = std::clamp(value, -1.0f, 1.0f);
        auto it = m_axesWritten.find(name);
        // A name never written counts as 0, so an axis at rest from the start is not written at
        // all.
        const float before = it == m_axesWritten.end() ? 0.0f : it->second;
        if (v == before) continue;
        m_relay->setAxis(name, v);
        m_axesWritten[name] = v;
    }

    // Buttons.
    for (const auto& [name, held] : m_buttonsWritten) buttons[name];
    for (const auto& ref : m_buttons) {
        TouchControlsButton* button = ref.get();
        if (!button) continue;
        ButtonWant& w = buttons[button->ButtonName];
        // Taken even when the button is held by something else, so old presses do not turn up as a
        // tap in a later frame.
        const int presses = button->takePresses();
        // Sources are joined with or: a button is released only when no finger and no key holds
        // it.
        w.held = w.held || button->isHeld();
        w.tapped = w.tapped || presses > 0;
    }
    for (const auto& entry : keyButtons()) {
        ButtonWant& w = buttons[entry.button];
        w.held = w.held || anyHeld(in, focus, entry.keys);
        w.tapped = w.tapped || anyTapped(in, focus, entry.keys);
    }
    for (const auto& [name, want] : buttons) {
        // A name seen for the first time is entered as not held, so an idle button causes no
        // write.
        const bool before = m_buttonsWritten[name];
        if (want.held != before) {
            m_relay->setButton(name, want.held);
            m_buttonsWritten[name] = want.held;
        } else if (!want.held && want.tapped) {
            // Down and up inside one frame: the game sees both in the next one.
            m_relay->setButton(name, true);
            // m_buttonsWritten stays false, because the button ends the frame released.
            m_relay->setButton(name, false);
        }
    }
}

}  // namespace engine
