/*
 * Checks a mode and level against the list sizes it is given.
 */
#include "game/core/LevelCatalogue.h"

namespace game {

LevelChoice safeLevel(int mode, int level, std::size_t policeLevels, std::size_t familyLevels) {
    if (mode != kPoliceMode && mode != kFamilyMode) return {kPoliceMode, 0};
    const std::size_t available = mode == kPoliceMode ? policeLevels : familyLevels;
    // With 10 police trees, mode 0 level 12 becomes level 0.
    if (level < 0 || level > kLastLevel || static_cast<std::size_t>(level) >= available) return {mode, 0};
    return {mode, level};
}

}  // namespace game
