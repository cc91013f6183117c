#include "game/core/QuestGame.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "game/core/GameManager.h"
#include "game/core/TriggerScript.h"

namespace game {

void QuestGame::onStart() {
    LevelID = GameManager::Instance->ID;
    const auto index = static_cast<std::size_t>(LevelID);
    value = index < QID.size() ? static_cast<int>(QID[index].Enemies.size()) : 0;
}

void QuestGame::RemaningEnemies() {
    value = value - 1;
    if (value == 1 && LevelID == 4) QID.at(4).Enemies.at(2)->setActive(true);
    if (value > 0) {
        engine::Log::debug("Remaning Enemies" + std::to_string(value));
    } else {
        getComponent<TriggerScript>()->StayinParking();
        engine::Log::debug("All enemies Dead");
    }
}

}  // namespace game

using game::QuestGame;
VELMORRA_REGISTER(QuestGame) {
    // Reads the level controller's ID at start, so it starts after it.
    type.order(-50);
    type.field("LevelID", &QuestGame::LevelID);
    type.field("QID", &QuestGame::QID);
    type.field("value", &QuestGame::value);
    type.method("RemaningEnemies", &QuestGame::RemaningEnemies);
}
