#pragma once
// The settings layer of the main menu: the music switch, the sound-effects
// switch and the music volume slider. It only stores the choices
// ("MusicOnPref", "SoundOnPref", "MusicVolume"); the music player follows
// them every frame, and the menu's click sound reads "SoundOnPref".
//
// Each switch is a pair of buttons: element 0 shows while the thing is off
// (it turns it on), element 1 while it is on (it turns it off).

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Button;
class Slider;
}  // namespace engine

namespace game {

class SettingMusic : public engine::Component {
public:
    std::vector<engine::Ref<engine::Button>> MusicButtons;
    std::vector<engine::Ref<engine::Button>> SoundButtons;
    engine::Ref<engine::Slider> VolumeSlider;

    static constexpr float kFirstRunVolume = 0.7f;

    void onStart() override;

    void OffMusic();
    void OnMusic();
    void OffSoundEffect();
    void OnSoundEffect();
    void ValueChangeCheck();
    void Firsttime();
    void ButtonClickSound() {}

private:
    // Shows element 0 of the pair when `off`, element 1 otherwise.
    void showPair(const std::vector<engine::Ref<engine::Button>>& pair, bool off, const char* what);
};

}  // namespace game
