// The player's on-foot object as a scene file authors it: every field the
// scene sets reaches the components, and the loaded rig walks, sprints and
// animates.

#include <gtest/gtest.h>

#include "PlayerTestWorld.h"
#include "game/player/PlayerSounds.h"

using namespace playertest;

namespace {

TEST_F(PlayerWorld, TheAuthoredRigLoadsWithItsFieldsAndPlays) {
    ASSERT_TRUE(world.loadSceneNow("PlayerRig"));
    engine::Object* player = world.findByPath("Player");
    ASSERT_NE(player, nullptr);
    auto* move = player->getComponent<game::PlayerMove>();
    auto* animation = player->getComponent<game::PlayerAnimationC>();
    auto* sounds = player->getComponent<game::PlayerSounds>();
    ASSERT_TRUE(move && animation && sounds);

    EXPECT_FLOAT_EQ(move->Walkspeed, 2.5f);
    EXPECT_FLOAT_EQ(move->RunSpeed, 6.0f);
    EXPECT_FLOAT_EQ(move->gravity, 18.0f);
    EXPECT_TRUE(move->CFSprint == world.findByPath("SprintButton"));
    EXPECT_EQ(move->runsprite.path, "controls/run");
    ASSERT_TRUE(move->Arrow);
    EXPECT_EQ(move->Arrow->object().name(), "Arrow");
    EXPECT_TRUE(animation->Not_run);
    EXPECT_FLOAT_EQ(animation->runMaxAnimationSpeed, 0.9f);
    EXPECT_TRUE(animation->mainModel == world.findByPath("Player/Model"));
    EXPECT_TRUE(animation->Handimage == world.findByPath("Hand"));
    EXPECT_EQ(sounds->HurtSound.path, "sfx/hit");
    EXPECT_EQ(sounds->AttackSound.path, "sfx/hit");

    auto* animator = world.findByPath("Player/Model")->getComponent<engine::Animator>();
    auto* mover = player->getComponent<engine::CharacterMover>();
    for (int i = 0; i < 60 && !mover->isGrounded(); ++i) world.step(kFrame);
    ASSERT_TRUE(mover->isGrounded());
    EXPECT_FLOAT_EQ(move->speedTemp, 2.5f);
    EXPECT_FLOAT_EQ(animator->Speed, 0.9f) << "the start-up speed";

    // Facing +X (turned 90 degrees), she sprints forward: a brisk walk, since the scene holds her to it.
    const float x = player->transform().position().x;
    stick(0, 1);
    tapButton("Sprint");
    run(30);
    EXPECT_GT(player->transform().position().x - x, 6.0f * 0.5f - 0.2f);
    EXPECT_TRUE(animator->getBool("walk"));
    EXPECT_FALSE(animator->getBool("run"));
    EXPECT_FLOAT_EQ(animator->Speed, 1.3f);
    EXPECT_FALSE(world.findByPath("Arrow")->activeSelf());
    EXPECT_FALSE(world.findByPath("Hand")->activeSelf());
    EXPECT_EQ(world.findByPath("SprintButton")->getComponent<engine::Image>()->sprite().path, "controls/run");
}

}  // namespace
