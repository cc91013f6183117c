/*
 * Writes two values: the level to play next under the given key, and the mode's progress under
 * that mode's own key. The mode comes from the settings store, not from the caller.
 */
#include "game/core/CLProgress.h"

#include "engine/assets/DataAssetRegistration.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"

namespace game {

void CLProgress::UpdateLevel(const std::string& key, int currentLevel) {
    auto& store = world().settings();
    store.setInt(key, currentLevel + 1);
    const int next = store.getInt(key);
    const int mode = store.getInt(PU->CurruntMode());
    const auto& levelKeys = PU->LevelOFMode();
    if (mode < 0 || mode >= static_cast<int>(levelKeys.size())) return;  // no such mode: nothing to raise
    const std::string& progressKey = levelKeys[static_cast<std::size_t>(mode)];
    // Completing level 3 makes next 4: a progress of 2 rises to 4, while a progress of 7 stays.
    if (store.getInt(progressKey) < next) store.setInt(progressKey, next);
}

}  // namespace game

using game::CLProgress;
VELMORRA_REGISTER(CLProgress) { VELMORRA_FIELD(PU); }
