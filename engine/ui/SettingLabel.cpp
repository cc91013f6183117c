/*
 * Polls one integer setting on each update and rewrites the label only when the number differs
 * from the last one shown; enabling forgets that number, so the text is built afresh.
 */
#include "engine/ui/SettingLabel.h"

#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Text.h"

namespace engine {

void SettingLabel::onEnable() {
    m_shown.reset();
    refresh();
}

void SettingLabel::onUpdate() { refresh(); }

void SettingLabel::refresh() {
    const int value = world().settings().getInt(Key);
    if (m_shown == value) return;
    if (auto* text = getComponent<Text>()) {
        text->setText(Prefix + std::to_string(value) + Suffix);
        // Remembered only after a Text took it, so without one the next update tries again.
        m_shown = value;
    }
}

VELMORRA_REGISTER(SettingLabel) {
    type.field("Key", &SettingLabel::Key);
    type.field("Prefix", &SettingLabel::Prefix);
    type.field("Suffix", &SettingLabel::Suffix);
}

}  // namespace engine
