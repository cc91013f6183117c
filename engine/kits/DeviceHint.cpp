/*
 * Keeps a Text on the line that fits the last used device and, when a key is set, times the hint
 * until it stores the key and deactivates its own object.
 */
#include "engine/kits/DeviceHint.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Text.h"

namespace engine {

// The count restarts at each enable, so a hint switched off before Seconds has passed gets its
// full time again.
void DeviceHint::onEnable() {
    m_shownFor = 0.0f;
    if (!OnceKey.empty() && world().settings().getInt(OnceKey) != 0) {
        object().setActive(false);
        return;
    }
    show();
}

void DeviceHint::show() {
    const std::string* line = &Keyboard;
    switch (world().input().lastDevice()) {
        case InputDevice::Touch: line = &Touch; break;
        case InputDevice::Controller: line = &Controller; break;
        case InputDevice::KeyboardMouse: break;
    }
    // Runs every frame, so the text is written only when it differs from the chosen line.
    if (auto* text = getComponent<Text>(); text && text->text() != *line) text->setText(*line);
}

void DeviceHint::onUpdate() {
    show();
    if (OnceKey.empty()) return;
    // Hints are read on the wall clock: a paused game still takes them off in time.
    m_shownFor += world().time().unscaledDeltaTime();
    if (m_shownFor >= Seconds) {
        world().settings().setInt(OnceKey, 1);
        object().setActive(false);
    }
}

VELMORRA_REGISTER(DeviceHint) {
    type.field("Touch", &DeviceHint::Touch);
    type.field("Keyboard", &DeviceHint::Keyboard);
    type.field("Controller", &DeviceHint::Controller);
    type.field("OnceKey", &DeviceHint::OnceKey);
    type.field("Seconds", &DeviceHint::Seconds);
}

}  // namespace engine
