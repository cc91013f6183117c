// The level-up rule on a bare component: "Level" becomes the completed level
// plus one, and the current mode's progress rises to it, never falls.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "game/core/CLProgress.h"

namespace {

// Feeds a table of stored progress and completed levels to UpdateLevel and compares the three
// numbers it leaves in the settings. Each row gets its own world, and the mode and both progress
// values are stored before the call. Replaying police level 2 with progress 7 stores Level 3, but
// 3 is below 7, so the police progress stays. Level is written even for mode 3, where neither
// progress value may move.
TEST(CLProgress, StoresTheNextLevelAndRaisesOnlyTheCurrentModesProgress) {
    struct Case {
        const char* name;
        int mode, policeBefore, familyBefore, completed;
        int level, policeAfter, familyAfter;  // worked out by hand
    };
    const Case cases[] = {
        {"the newest police level", 0, 3, 0, 3, 4, 4, 0},
        {"an old police level replayed", 0, 7, 2, 2, 3, 7, 2},
        {"the first family level", 1, 5, 0, 0, 1, 5, 1},
        {"the last family level", 1, 0, 14, 14, 15, 0, 15},
        {"a restart stores the same level again", 0, 5, 0, 4, 5, 5, 0},
        {"a mode that does not exist raises nothing", 3, 2, 2, 5, 6, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World world;
        auto& store = world.settings();
        store.setInt("CurrentMode", c.mode);
        store.setInt("CL_Police", c.policeBefore);
        store.setInt("CL_Family", c.familyBefore);
        auto& progress = world.createObject("GameController").addComponent<game::CLProgress>();
        progress.PU.path = "PrefsUtility";
        progress.UpdateLevel("Level", c.completed);
        EXPECT_EQ(store.getInt("Level"), c.level);
        EXPECT_EQ(store.getInt("CL_Police"), c.policeAfter);
        EXPECT_EQ(store.getInt("CL_Family"), c.familyAfter);
    }
}

}  // namespace
