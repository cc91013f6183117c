#pragma once
// The names of the stored keys that the level controller, the level-up rule
// and the level selection screen must agree on: one progress key and one
// unlock key per mode, and the key of the current mode. One shared data
// asset (assets/data/PrefsUtility.json) that every user refers to.

#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"

namespace game {

class PrefsUtility {
public:
    static constexpr const char* kDataTypeName = "PrefsUtility";

    // The key of mode m's progress is LevelOFMode()[m].
    const std::vector<std::string>& LevelOFMode() const { return levelKeys; }
    void LevelOFMode(std::vector<std::string> keys) { levelKeys = std::move(keys); }
    // The key under which the current mode index is stored.
    const std::string& CurruntMode() const { return ModeKey; }
    void CurruntMode(std::string key) { ModeKey = std::move(key); }

    // The key that opens mode m in the level selection screen when it holds 1.
    std::vector<std::string> Modes_unlockkey;

    template <class B>
    static void reflect(B& r) {
        r.field("levelKeys", &PrefsUtility::levelKeys);
        r.field("ModeKey", &PrefsUtility::ModeKey);
        r.field("Modes_unlockkey", &PrefsUtility::Modes_unlockkey);
    }

private:
    std::vector<std::string> levelKeys;
    std::string ModeKey;
};

}  // namespace game
