/*
 * Connects the settings widgets to the settings store. At start the stored values are shown on the
 * buttons and the slider; after that each button method writes its preference and then redraws its
 * pair through showPair. Slider moves reach the store through ValueChangeCheck, which Firsttime
 * also uses to save the starting volume. Both switch preferences are inverted: 0 means on, and the
 * methods here write 1 for off.
 */
#include "game/frontend/SettingMusic.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"

namespace game {

void SettingMusic::onStart() {
    auto& store = world().settings();
    showPair(MusicButtons, store.getInt("MusicOnPref") != 0, "MusicButtons");
    showPair(SoundButtons, store.getInt("SoundOnPref") != 0, "SoundButtons");
    if (engine::Slider* slider = VolumeSlider.get()) {
        // Set silently and before the listener is added, so showing the stored volume does not
        // write it back or set "CheckMusic".
        slider->setValueWithoutNotify(store.getFloat("MusicVolume"));
        // The listener holds a Ref rather than a bare this and checks it on each call, so a slider
        // that outlives this component calls nothing.
        engine::Ref<SettingMusic> self = this;
        slider->OnValueChanged.addListener([self](float) {
            if (SettingMusic* settings = self.get()) settings->ValueChangeCheck();
        });
    }
}

void SettingMusic::ValueChangeCheck() {
    engine::Slider* slider = VolumeSlider.get();
    if (!slider) {
        engine::Log::warning("SettingMusic on \"" + object().path() + "\": no VolumeSlider; the volume is not stored");
        return;
    }
    auto& store = world().settings();
    store.setFloat("MusicVolume", slider->value());
    store.setInt("CheckMusic", 1);
}

void SettingMusic::OffMusic() {
    world().settings().setInt("MusicOnPref", 1);
    showPair(MusicButtons, true, "MusicButtons");
}

void SettingMusic::OnMusic() {
    world().settings().setInt("MusicOnPref", 0);
    showPair(MusicButtons, false, "MusicButtons");
}

void SettingMusic::OffSoundEffect() {
    world().settings().setInt("SoundOnPref", 1);
    showPair(SoundButtons, true, "SoundButtons");
}

void SettingMusic::OnSoundEffect() {
    world().settings().setInt("SoundOnPref", 0);
    showPair(SoundButtons, false, "SoundButtons");
}

void SettingMusic::Firsttime() {
    auto& store = world().settings();
    // Once the flag is stored, later calls leave at once and keep the volume the player has chosen
    // since.
    if (store.getInt("onstartsoundvalue") != 0) return;
    if (engine::Slider* slider = VolumeSlider.get()) slider->setValueWithoutNotify(kFirstRunVolume);
    // Called by hand because the silent set above does not fire the slider's listener; it stores
    // the value the slider now holds.
    ValueChangeCheck();
    store.setInt("onstartsoundvalue", 1);
}

void SettingMusic::showPair(const std::vector<engine::Ref<engine::Button>>& pair, bool off, const char* what) {
    // Both elements are needed, so a short list is reported and left as it is. An empty reference
    // inside a full pair is skipped without a warning.
    if (pair.size() < 2) {
        engine::Log::warning("SettingMusic on \"" + object().path() + "\": " + what + " needs two buttons");
        return;
    }
    if (engine::Button* turnOn = pair[0].get()) turnOn->object().setActive(off);
    if (engine::Button* turnOff = pair[1].get()) turnOff->object().setActive(!off);
}

}  // namespace game

using game::SettingMusic;
VELMORRA_REGISTER(SettingMusic) {
    type.field("MusicButtons", &SettingMusic::MusicButtons);
    type.field("SoundButtons", &SettingMusic::SoundButtons);
    type.field("VolumeSlider", &SettingMusic::VolumeSlider);
    type.method("OffMusic", &SettingMusic::OffMusic);
    type.method("OnMusic", &SettingMusic::OnMusic);
    type.method("OffSoundEffect", &SettingMusic::OffSoundEffect);
    type.method("OnSoundEffect", &SettingMusic::OnSoundEffect);
    type.method("ValueChangeCheck", &SettingMusic::ValueChangeCheck);
    type.method("Firsttime", &SettingMusic::Firsttime);
    type.method("ButtonClickSound", &SettingMusic::ButtonClickSound);
}
