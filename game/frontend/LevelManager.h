#pragma once
// The level selection screen: one button per game mode, then one button per
// level of the chosen mode, built at run time from the mode catalogue
// (GameData) and the progress keys (PrefsUtility).
//
// A mode opens when its lock key "mode_lock_M" holds 1; mode 0 always is.
// Level k of a mode is open while k <= the mode's stored progress. The first
// locked level shows the skip image and offers a rewarded video that opens
// it; every level after it shows the lock image and takes no tap at all.
// Choosing an open level stores "Level" and the current mode, then loads the
// loading scene.

#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "game/core/GameData.h"
#include "game/core/PrefsUtility.h"

namespace engine {
class Button;
class Scrollbar;
}  // namespace engine

namespace game {

class WatchVideo;

class LevelManager : public engine::Component {
public:
    static engine::Ref<LevelManager> Instance;

    engine::Ref<WatchVideo> WatchVideoScript;
    engine::DataAsset<GameData> gamedata;
    engine::DataAsset<PrefsUtility> pu;
    engine::ObjectRef ModesPanle;
    engine::Ref<engine::Button> ModeButtonTemplate;
    engine::ObjectRef LevelPanle;
    engine::Ref<engine::Button> LevelButtonTemplate;
    std::vector<engine::Ref<engine::Button>> Instatiatemodesbtn;
    std::vector<engine::Ref<engine::Button>> InstatiateLevelsbtn;
    int ModeID = 0;
    std::string sceneName = "Loading";
    engine::Ref<engine::Scrollbar> bar;
    float value = 0.0f;

    static std::string modeLockKey(int mode) { return "mode_lock_" + std::to_string(mode); }

    void onCreate() override;
    void onStart() override;

    void SkipLevel();
    void UnlockMode(int modeIndex);
    void CheckMOdeLock();
    void Reset();
    void Back_to_Modes();
    void Back_to_Menu();

    // Bound to the mode and level buttons the screen builds; public so a test
    // can call what a tap calls.
    void selectMode(int i);
    void StartLevel(int levelIndex, int modeIndex);

private:
    int modeCount() const;
    // The stored progress of a mode; 0 when its key is unknown or the stored value is negative.
    int progressOf(int mode) const;
    const std::string* progressKey(int mode) const;
    void destroyLevelButtons();
    void setScroll(float position);
    engine::Button* copyOf(engine::Button& button, const std::string& name);
    static void labelButton(engine::Button& button, const std::string& text);
    static void setImage(engine::Button& button, const engine::SpriteAsset& sprite, const std::string& what);
};

}  // namespace game
