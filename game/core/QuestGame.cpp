/*
 * Counts a level's enemies down and completes the level when none are left: the start takes the
 * size of the enemy list for the controller's level, and each reported death lowers it by one.
 */
#include "game/core/QuestGame.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "game/core/ExecutionOrder.h"
#include "game/core/GameManager.h"
#include "game/core/LevelCompletion.h"

namespace game {

void QuestGame::onStart() {
    LevelID = GameManager::Instance->ID;
    const auto index = static_cast<std::size_t>(LevelID);
    // An ID without an entry counts as 0 enemies; a negative one turns into a huge index and ends
    // up there too.
    value = index < QID.size() ? static_cast<int>(QID[index].Enemies.size()) : 0;
}

void QuestGame::RemaningEnemies() {
    value = value - 1;
    // Level 4 holds its third enemy back until the count falls to 1; with three enemies (3, 2, 1)
    // that is the second report.
    if (value == 1 && LevelID == 4) QID.at(4).Enemies.at(2)->setActive(true);
    if (value > 0) {
        engine::Log::debug("Remaning Enemies" + std::to_string(value));
    } else {
        completeLevel(*this);
        engine::Log::debug("All enemies Dead");
    }
}

}  // namespace game

using game::QuestGame;
VELMORRA_REGISTER(QuestGame) {
    // Reads the level controller's ID at start, so it starts after it.
    type.order(game::order::kReadsLevel);
    VELMORRA_FIELD(LevelID);
    VELMORRA_FIELD(QID);
    VELMORRA_FIELD(value);
    VELMORRA_METHOD(RemaningEnemies);
}
