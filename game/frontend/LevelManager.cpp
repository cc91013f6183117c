/*
 * Builds the mode and level buttons by cloning templates, and turns taps into stored choices and
 * scene loads. onStart settles the mode locks and creates the mode buttons; a tap on one leads to
 * selectMode, which rebuilds the level buttons from stored progress, and a tap on an open level
 * leads to StartLevel. The settings store is the shared state: locks, progress and the chosen
 * level pass through it, so a change to progress shows only after the level list is rebuilt.
 * Listeners hold Refs to the screen because they, and the loading panel's callbacks, may run after
 * it is gone.
 */
#include "game/frontend/LevelManager.h"

#include <algorithm>
#include <limits>

#include "engine/assets/DataAssetRegistration.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "game/ads/AdLoad.h"
#include "game/ads/AdManagement.h"
#include "game/ads/WatchVideo.h"
#include "game/frontend/ButtonGrid.h"

namespace game {

namespace {
constexpr float kLevelListScroll = 0.01f;
const char* const kPoliceProgress = "CL_Police";
const char* const kFamilyProgress = "CL_Family";
}  // namespace

engine::Ref<LevelManager> LevelManager::Instance;

// A screen created later replaces the earlier one here.
void LevelManager::onCreate() { Instance = this; }

// A missing catalogue counts as no modes, so the loops in Reset and CheckMOdeLock do nothing.
int LevelManager::modeCount() const {
    const GameData* data = gamedata.get();
    return data ? static_cast<int>(data->modes.size()) : 0;
}

// Returns nullptr when the key asset is missing or the mode is out of range, and callers treat
// that differently: progressOf reads 0, while SkipLevel logs an error and stores nothing. The
// pointer refers to the asset's own list, so use it at once and do not keep it.
const std::string* LevelManager::progressKey(int mode) const {
    const PrefsUtility* keys = pu.get();
    if (!keys || mode < 0 || mode >= static_cast<int>(keys->LevelOFMode().size())) return nullptr;
    return &keys->LevelOFMode()[static_cast<std::size_t>(mode)];
}

int LevelManager::progressOf(int mode) const {
    const std::string* key = progressKey(mode);
    const int progress = key ? world().settings().getInt(*key) : 0;
    if (progress < 0) {
        // No write of the game stores this; the first level is always open, so read it as no progress.
        engine::Log::warning("LevelManager: the stored progress of mode " + std::to_string(mode) + " is " +
                             std::to_string(progress) + "; it is read as 0");
        return 0;
    }
    return progress;
}

void LevelManager::onStart() {
    // Reset must come before CheckMOdeLock. On the first run it closes every mode after the first,
    // and the check then reopens those whose unlock key is set; in the other order those modes
    // would end up closed.
    Reset();
    CheckMOdeLock();
    auto& store = world().settings();
    // Writing back the value just read makes sure both keys exist without changing any progress
    // already stored.
    store.setInt(kPoliceProgress, store.getInt(kPoliceProgress));
    store.setInt(kFamilyProgress, store.getInt(kFamilyProgress));

    Instatiatemodesbtn.clear();
    InstatiateLevelsbtn.clear();
    const GameData* data = gamedata.get();
    if (!data || data->modes.empty()) {
        engine::Log::error("LevelManager on \"" + object().path() + "\": the mode catalogue is empty; no mode to choose");
        setScroll(0.0f);
        return;
    }
    engine::Button* modeTemplate = ModeButtonTemplate.get();
    if (!modeTemplate) {
        engine::Log::error("LevelManager on \"" + object().path() + "\": no ModeButtonTemplate; no mode to choose");
        return;
    }
    for (std::size_t m = 0; m < data->modes.size(); ++m)
        if (engine::Button* copy = copyOf(*modeTemplate, "Mode " + std::to_string(m))) Instatiatemodesbtn.push_back(copy);

    for (int j = 0; j < static_cast<int>(Instatiatemodesbtn.size()); ++j) {
        engine::Button* button = Instatiatemodesbtn[static_cast<std::size_t>(j)].get();
        const GameModes& mode = data->modes[static_cast<std::size_t>(j)];
        // Both kinds of listener are emptied, so a tap on the copy runs just the listener added
        // below and nothing carried over from the template.
        button->OnClick.removeAllListeners();
        button->OnClick.clearSceneListeners();
        engine::Ref<LevelManager> self = this;
        button->OnClick.addListener([self, j] {
            if (LevelManager* screen = self.get()) screen->selectMode(j);
        });
        labelButton(*button, mode.Name);
        // This reads the lock keys that CheckMOdeLock has just brought up to date, so the buttons
        // reflect modes unlocked before this screen started.
        if (store.getInt(modeLockKey(j)) == 1) {
            setImage(*button, mode.ModebuttonSprite, "ModebuttonSprite");
            button->setInteractable(true);
        } else {
            setImage(*button, mode.LockSprite, "LockSprite");
            button->setInteractable(false);
            // Police mode is never closed, whatever a copied template said.
            Instatiatemodesbtn.front()->setInteractable(true);
        }
    }
    // The grid sits on the template's parent, which is also where copyOf puts the copies. It is
    // arranged once, after the last copy exists.
    if (auto* grid = modeTemplate->object().transform().parent()
                         ? modeTemplate->object().transform().parent()->object().getComponent<ButtonGrid>()
                         : nullptr)
        grid->arrange();
    setScroll(0.0f);
}

// Runs its body once per settings store: the "reset" key marks it as done, so later visits keep
// the locks as they are. Mode 0 is skipped because CheckMOdeLock opens it anyway.
void LevelManager::Reset() {
    auto& store = world().settings();
    if (store.getInt("reset") != 0) return;
    store.setInt("reset", 1);
    for (int m = 1; m < modeCount(); ++m) store.setInt(modeLockKey(m), 0);
}

// Only ever opens modes, never closes them: a mode whose unlock key is not 1 keeps the lock value
// it had. Modes beyond the end of the unlock key list are treated the same way.
void LevelManager::CheckMOdeLock() {
    auto& store = world().settings();
    const PrefsUtility* keys = pu.get();
    for (int m = 0; m < modeCount(); ++m) {
        const bool unlocked = keys && m < static_cast<int>(keys->Modes_unlockkey.size()) &&
                              store.getInt(keys->Modes_unlockkey[static_cast<std::size_t>(m)]) == 1;
        if (m == 0 || unlocked) store.setInt(modeLockKey(m), 1);
    }
}

// Clones a template beside itself, under the same parent, or at the root when it has none. The
// result is null if cloning fails or the clone has no Button, so callers must test it.
engine::Button* LevelManager::copyOf(engine::Button& button, const std::string& name) {
    engine::Object* parent =
        button.object().transform().parent() ? &button.object().transform().parent()->object() : nullptr;
    engine::Object* copy = world().clone(button.object(), parent);
    if (!copy) return nullptr;
    // Each copy is named after its mode or level index ("Mode 1", "Level 0"), so it can be found by path.
    copy->setName(name);
    // Needed because selectMode deactivates the level template before cloning it.
    copy->setActive(true);
    return copy->getComponent<engine::Button>();
}

// A button without a text child is left unlabelled.
void LevelManager::labelButton(engine::Button& button, const std::string& text) {
    if (auto* label = button.object().getComponentInChildren<engine::Text>(true)) label->setText(text);
}

// The last argument is used just to name the picture in the warning. A button without an Image is
// skipped silently.
void LevelManager::setImage(engine::Button& button, const engine::SpriteAsset& sprite, const std::string& what) {
    auto* image = button.object().getComponent<engine::Image>();
    if (!image) return;
    // A catalogue without this picture keeps the template's look; the image
    // itself warns once when a named file is missing.
    if (sprite.empty()) {
        engine::Log::warning("LevelManager: the catalogue has no " + what + "; the button keeps its plain look");
        return;
    }
    image->setSprite(sprite);
}

// Destroys the objects but leaves the list as it is; the caller has to clear it. Entries whose
// button is already gone are skipped.
void LevelManager::destroyLevelButtons() {
    for (auto& button : InstatiateLevelsbtn)
        if (engine::Button* b = button.get()) world().destroy(b->object());
}

// Rebuilds the level list from scratch, so it also serves as the refresh after SkipLevel. The old
// buttons go first, otherwise a second call would add a second set. ModeID and the panels change
// before the checks below, so after an error the level panel is showing but empty.
void LevelManager::selectMode(int i) {
    destroyLevelButtons();
    InstatiateLevelsbtn.clear();
    ModeID = i;
    if (engine::Object* modes = ModesPanle.get()) modes->setActive(false);
    if (engine::Object* levels = LevelPanle.get()) levels->setActive(true);
    engine::Button* levelTemplate = LevelButtonTemplate.get();
    if (!levelTemplate) {
        engine::Log::error("LevelManager on \"" + object().path() + "\": no LevelButtonTemplate; no level to choose");
        return;
    }
    // The template shares a parent with its copies, so it is hidden to keep it from appearing as
    // an extra level.
    levelTemplate->object().setActive(false);

    const GameData* data = gamedata.get();
    if (!data || i < 0 || i >= static_cast<int>(data->modes.size())) {
        engine::Log::error("LevelManager on \"" + object().path() + "\": mode " + std::to_string(i) +
                           " is not in the catalogue");
        return;
    }
    const Level& levels = data->modes[static_cast<std::size_t>(i)].TotalLevels;
    const int p = progressOf(i);
    const int n = levels.count;
    if (n <= 0) engine::Log::warning("LevelManager: mode " + std::to_string(i) + " has no levels in the catalogue");
    // Level indexes count from 0 while labels count from 1: the button named "Level 2" shows "3"
    // and stores 2 when tapped.
    for (int k = 0; k < n; ++k) {
        engine::Button* copy = copyOf(*levelTemplate, "Level " + std::to_string(k));
        if (!copy) continue;
        InstatiateLevelsbtn.push_back(copy);
        copy->OnClick.removeAllListeners();
        copy->OnClick.clearSceneListeners();
        labelButton(*copy, std::to_string(k + 1));
        // With five levels and progress 2, indexes 0 to 2 are open, and 3 and 4 are locked here.
        // Index 3 is then changed into the skip offer after the loop.
        if (p < k) {
            setImage(*copy, levels.LockImage, "LockImage");
            copy->setInteractable(false);
        } else {
            // The icon list may be shorter than the level count. With ten levels and eight icons,
            // index 8 passes an empty sprite, so setImage logs "LevelIcon for level 9" and the
            // button keeps its look.
            if (k < static_cast<int>(levels.LevelIcon.size())) setImage(*copy, levels.LevelIcon[static_cast<std::size_t>(k)], "LevelIcon");
            else setImage(*copy, {}, "LevelIcon for level " + std::to_string(k + 1));
            copy->setInteractable(true);
            engine::Ref<LevelManager> self = this;
            // The indexes are captured by value, so each button keeps its own level and mode after
            // the loop has moved on.
            copy->OnClick.addListener([self, k, i] {
                if (LevelManager* screen = self.get()) screen->StartLevel(k, i);
            });
        }
    }
    // With five levels and progress 2, index 3 gets the offer because 3 < 5. With progress 4, the
    // last level is already open, 5 < 5 fails and no offer is made.
    if (p + 1 < n && p + 1 >= 0 && p + 1 < static_cast<int>(InstatiateLevelsbtn.size())) {
        engine::Button* skip = InstatiateLevelsbtn[static_cast<std::size_t>(p + 1)].get();
        setImage(*skip, levels.SkipImage, "SkipImage");
        skip->setInteractable(true);
        skip->OnClick.removeAllListeners();
        skip->OnClick.clearSceneListeners();
        // The listener copies the handle to the video script, so the tap does not depend on this
        // screen.
        engine::Ref<WatchVideo> offer = WatchVideoScript;
        skip->OnClick.addListener([offer] {
            if (WatchVideo* video = offer.get()) video->watchvideo();
            else engine::Log::warning("LevelManager: no WatchVideoScript; the skip offer cannot play");
        });
    }
    if (engine::Object* parent = levelTemplate->object().transform().parent()
                                     ? &levelTemplate->object().transform().parent()->object()
                                     : nullptr)
        if (auto* grid = parent->getComponent<ButtonGrid>()) grid->arrange();
    value = kLevelListScroll;
    setScroll(kLevelListScroll);
}

// The choice is stored before the scene load is requested, so the next scene can read it from the
// settings. Without the key asset the load still goes ahead, and the mode key keeps its earlier
// value.
void LevelManager::StartLevel(int levelIndex, int modeIndex) {
    auto& store = world().settings();
    store.setInt("Level", levelIndex);
    if (const PrefsUtility* keys = pu.get()) store.setInt(keys->CurruntMode(), modeIndex);
    else engine::Log::error("LevelManager on \"" + object().path() + "\": no PrefsUtility; the mode is not stored");
    world().loadScene(sceneName);
}

void LevelManager::SkipLevel() {
    destroyLevelButtons();
    InstatiateLevelsbtn.clear();
    // Progress 2 becomes 3, which opens index 3. The cap keeps the addition from overflowing: a
    // stored value at the int maximum stays there.
    if (const std::string* key = progressKey(ModeID)) {
        // One level more than the list showed (a tampered negative value counts as 0, as it did there).
        world().settings().setInt(*key, std::min(progressOf(ModeID), std::numeric_limits<int>::max() - 1) + 1);
    } else {
        engine::Log::error("LevelManager: mode " + std::to_string(ModeID) + " has no progress key; nothing to skip");
    }
    // Rebuilding from the new progress gives the opened level its icon and start listener, and
    // moves the skip offer on by one.
    selectMode(ModeID);
}

// Progress 1 means that level indexes 0 and 1 are open, since a level is open while its index is
// not above the progress.
void LevelManager::UnlockMode(int modeIndex) {
    auto& store = world().settings();
    store.setInt(modeLockKey(modeIndex), 1);
    if (const std::string* key = progressKey(modeIndex)) store.setInt(*key, 1);
}

// The level buttons are destroyed at once, but the list is cleared and the panels are swapped
// inside the callback, which the loading panel may run later. The banner shown here is taken down
// by that same callback.
void LevelManager::Back_to_Modes() {
    destroyLevelButtons();
    if (AdManagement* ads = AdManagement::instance.get()) ads->ShowSettingBanner();
    engine::Ref<LevelManager> self = this;
    auto backToModes = [self] {
        LevelManager* screen = self.get();
        if (!screen) return;
        if (AdManagement* ads = AdManagement::instance.get()) ads->HideSettingBanner();
        screen->InstatiateLevelsbtn.clear();
        if (engine::Object* modes = screen->ModesPanle.get()) modes->setActive(true);
        if (engine::Object* levels = screen->LevelPanle.get()) levels->setActive(false);
    };
    // Without a loading panel the same callback runs directly, so the panels still change and the
    // banner is still hidden.
    if (AdLoad* panel = AdLoad::Instance()) panel->ShowPanel(backToModes);
    else backToModes();
    if (AdManagement* ads = AdManagement::instance.get()) ads->ShowInterstitial();
}

// Follows the pattern of Back_to_Modes, but clears its list immediately and ends in a scene load,
// with no interstitial.
void LevelManager::Back_to_Menu() {
    for (auto& button : Instatiatemodesbtn)
        if (engine::Button* b = button.get()) world().destroy(b->object());
    Instatiatemodesbtn.clear();
    if (AdManagement* ads = AdManagement::instance.get()) ads->ShowSettingBanner();
    engine::Ref<LevelManager> self = this;
    auto toMenu = [self] {
        LevelManager* screen = self.get();
        if (!screen) return;
        if (AdManagement* ads = AdManagement::instance.get()) ads->HideSettingBanner();
        screen->world().loadScene("MainMenu");
    };
    if (AdLoad* panel = AdLoad::Instance()) panel->ShowPanel(toMenu);
    else toMenu();
}

// The scrollbar is optional; without one the call does nothing.
void LevelManager::setScroll(float position) {
    if (engine::Scrollbar* scroll = bar.get()) scroll->setValue(position);
}

}  // namespace game

using game::LevelManager;
// The names are plain strings, independent of the C++ identifiers, so renaming a member leaves its
// registered name unchanged. The two button lists are absent because they are filled at run time,
// and selectMode and StartLevel are reached through listeners added in code.
VELMORRA_REGISTER(LevelManager) {
    type.field("WatchVideoScript", &LevelManager::WatchVideoScript);
    type.field("gamedata", &LevelManager::gamedata);
    type.field("pu", &LevelManager::pu);
    type.field("ModesPanle", &LevelManager::ModesPanle);
    type.field("ModeButtonTemplate", &LevelManager::ModeButtonTemplate);
    type.field("LevelPanle", &LevelManager::LevelPanle);
    type.field("LevelButtonTemplate", &LevelManager::LevelButtonTemplate);
    type.field("ModeID", &LevelManager::ModeID);
    type.field("sceneName", &LevelManager::sceneName);
    type.field("bar", &LevelManager::bar);
    type.field("value", &LevelManager::value);
    type.method("SkipLevel", &LevelManager::SkipLevel);
    type.method("UnlockMode", &LevelManager::UnlockMode);
    type.method("CheckMOdeLock", &LevelManager::CheckMOdeLock);
    type.method("Reset", &LevelManager::Reset);
    type.method("Back_to_Modes", &LevelManager::Back_to_Modes);
    type.method("Back_to_Menu", &LevelManager::Back_to_Menu);
}
