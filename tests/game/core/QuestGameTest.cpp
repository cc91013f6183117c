// A level that ends when its enemies are down, against a level controller that
// is not started (disabled: its start would lay out a whole level).

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/core/QuestGame.h"

namespace {

TEST(QuestGame, CountsTheLevelsEnemiesDownAndSendsOutTheThirdInLevelFour) {
    auto log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(log);
    engine::World world;
    engine::Object& controller = world.createObject("GameController");
    auto& gm = controller.addComponent<game::GameManager>();
    gm.setEnabled(false);
    gm.ID = 4;
    game::GameManager::Instance = &gm;
    auto& quest = controller.addComponent<game::QuestGame>();
    quest.QID.resize(5);
    for (int i = 0; i < 3; ++i) quest.QID[4].Enemies.push_back(&world.createObject("Enemy " + std::to_string(i)));
    quest.QID[4].Enemies[2]->setActive(false);  // the third comes out when one is left
    quest.QID[1].Enemies.push_back(&world.createObject("Someone else's enemy"));
    world.step(1.0 / 60.0);
    EXPECT_EQ(quest.LevelID, 4);
    EXPECT_EQ(quest.value, 3);

    quest.RemaningEnemies();
    EXPECT_TRUE(log->contains("Remaning Enemies2"));
    EXPECT_FALSE(quest.QID[4].Enemies[2]->activeSelf());
    quest.RemaningEnemies();
    EXPECT_TRUE(log->contains("Remaning Enemies1"));
    EXPECT_TRUE(quest.QID[4].Enemies[2]->activeSelf());
    EXPECT_FALSE(log->containsText("All enemies Dead"));
    quest.RemaningEnemies();
    EXPECT_EQ(quest.value, 0);
    EXPECT_TRUE(log->contains("All enemies Dead"));
    // This controller carries no completion entry: the quest's attempt to end the level is named.
    EXPECT_TRUE(log->contains("the level controller \"GameController\" has no TriggerScript: QuestGame on "
                              "\"GameController\" cannot end the level"));
    game::GameManager::Instance.reset();
}

TEST(QuestGame, ALevelWithoutEnemiesStartsAtZero) {
    engine::World world;
    engine::Object& controller = world.createObject("GameController");
    auto& gm = controller.addComponent<game::GameManager>();
    gm.setEnabled(false);
    gm.ID = 9;  // beyond the authored lists
    game::GameManager::Instance = &gm;
    auto& quest = controller.addComponent<game::QuestGame>();
    quest.QID.resize(2);
    world.step(1.0 / 60.0);
    EXPECT_EQ(quest.value, 0);
    game::GameManager::Instance.reset();
}

}  // namespace
