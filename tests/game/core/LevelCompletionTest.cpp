// Ending the level from a component when the scene has no level controller,
// or one without its completion entry.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/core/LevelCompletion.h"
#include "support/TestComponents.h"

namespace {

TEST(LevelCompletion, WithoutALevelControllerItLogsWhoCouldNotEndTheLevel) {
    auto log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(log);
    engine::World world;
    game::GameManager::Instance.reset();
    auto& caller = world.createObject("Marker").addComponent<testing_support::Counter>();
    EXPECT_FALSE(game::completeLevel(caller));
    EXPECT_FALSE(game::completeLevelAfter(caller, 2.0f));
    EXPECT_EQ(log->count("no level controller (GameManager) in this scene: Counter on \"Marker\" cannot end the level"),
              2u);
}

TEST(LevelCompletion, ALevelControllerWithoutTriggerScriptIsNamed) {
    auto log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(log);
    engine::World world;
    // Not started: its start would lay out a level this world does not have.
    auto& controller = world.createObject("GameController").addComponent<game::GameManager>();
    game::GameManager::Instance = &controller;
    auto& caller = world.createObject("Marker").addComponent<testing_support::Counter>();
    EXPECT_FALSE(game::completeLevel(caller));
    EXPECT_TRUE(log->contains(
        "the level controller \"GameController\" has no TriggerScript: Counter on \"Marker\" cannot end the level"));
    game::GameManager::Instance.reset();
}

}  // namespace
