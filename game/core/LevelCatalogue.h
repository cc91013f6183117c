#pragma once
// The modes and levels of the game: mode 0 is police mode, mode 1 family
// mode, each with levels 0 to 14.

#include <cstddef>

namespace game {

constexpr int kPoliceMode = 0;
constexpr int kFamilyMode = 1;
constexpr int kModeCount = 2;
constexpr int kLevelsPerMode = 15;
constexpr int kLastLevel = kLevelsPerMode - 1;

struct LevelChoice {
    int mode;
    int level;
};

// A mode and level that exist in a scene with `policeLevels` and `familyLevels`
// level trees: the stored pair when it is valid; else level 0 of the stored
// mode; else level 0 of police mode.
LevelChoice safeLevel(int mode, int level, std::size_t policeLevels, std::size_t familyLevels);

}  // namespace game
