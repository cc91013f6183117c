// The footprint trail: spawned under its FootStepController, the walker set
// off from the player, a print 0.2 s in and every 0.3 s after, each under the
// walker raised by the height offset; the trail ends within the stopping
// distance (walker gone, prints kept), or never when the goal is out of
// reach; game time paused pauses it.

#include <gtest/gtest.h>

#include <vector>

#include "PlayerTestWorld.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "game/player/FootPrint_Instan.h"
#include "game/player/FootStepController.h"
#include "game/player/NavMeshMove.h"

using namespace playertest;

namespace {

class FootprintTrail : public PlayerWorld {
protected:
    void SetUp() override {
        engine::Object& ground = world.createObject("Ground");
        ground.addComponent<engine::NavMeshSurface>();
        engine::Object& slab = world.createObject("Slab", &ground);
        slab.transform().setPosition({0, -0.5f, 0});
        slab.addComponent<engine::BoxCollider>().Size = {40, 1, 40};
        player = &world.createObject("Player");
        player->setTag("Player");
        player->transform().setPosition({2, 0, -5});
        game::GameManager& gm = levelController(0);
        gm.Player = player;
        level = &gm;
    }

    // A level object at `at` that wants a trail of `trailTemplate`.
    engine::Object& goal(const std::string& trailTemplate, glm::vec3 at = {2, 0, 5}) {
        level->FootPrints_prefab = engine::TemplateAsset{trailTemplate};
        engine::Object& o = world.createObject("Goal");
        o.transform().setPosition(at);
        o.transform().setRotation(engine::Transform::eulerToQuat({0, 45, 0}));
        o.addComponent<game::FootStepController>();
        return o;
    }
    static game::FootPrint_Instan* trailOf(engine::Object& goalObject) {
        engine::Transform* spawned = goalObject.transform().child(0);
        return spawned ? spawned->object().getComponent<game::FootPrint_Instan>() : nullptr;
    }
    // The prints laid so far: the copies among the trail's children.
    static std::vector<engine::Object*> printsOf(game::FootPrint_Instan& trail) {
        std::vector<engine::Object*> out;
        const std::string copyName = trail.FootPrint->name() + "(Clone)";
        for (engine::Transform* child : trail.transform().children())
            if (child->object().name() == copyName) out.push_back(&child->object());
        return out;
    }
    // Runs frames and notes the frame on which each print appeared.
    std::vector<int> printFrames(game::FootPrint_Instan& trail, int frames, int startFrame = 0) {
        std::vector<int> at;
        int seen = trail.printsLaid();
        for (int i = 1; i <= frames; ++i) {
            world.step(kFrame);
            if (trail.printsLaid() > seen) {
                seen = trail.printsLaid();
                at.push_back(startFrame + i);
            }
        }
        return at;
    }

    engine::Object* player = nullptr;
    game::GameManager* level = nullptr;
};

TEST_F(FootprintTrail, TheTemplateIsSpawnedUnderTheGoalAndTheWalkerSetsOffFromThePlayer) {
    engine::Object& g = goal("player/footprints");
    run(1);
    game::FootPrint_Instan* trail = trailOf(g);
    ASSERT_NE(trail, nullptr);
    const engine::Transform& t = trail->transform();
    EXPECT_NEAR(glm::distance(t.position(), g.transform().position()), 0.0f, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(t.rotation(), g.transform().rotation())), 1.0f, 1e-5f);
    EXPECT_TRUE(trail->enabled());
    EXPECT_TRUE(trail->FootPrint == &t.child(0)->object());
    EXPECT_TRUE(trail->NavObj == &t.child(1)->object());
    EXPECT_TRUE(trail->GM.get() == level);

    engine::Object& walker = *trail->NavObj;
    ASSERT_TRUE(trail->agent && trail->MeshAgent);
    EXPECT_TRUE(trail->agent->enabled());
    EXPECT_TRUE(trail->MeshAgent->enabled());
    EXPECT_FLOAT_EQ(trail->MeshAgent->Speed, trail->agent->speed) << "the walker's speed goes to its agent";
    EXPECT_LT(glm::distance(walker.transform().position(), player->transform().position()), 0.2f)
        << "it starts at the player";
    EXPECT_FALSE(trail->FootPrint->activeSelf()) << "the print copied stays hidden";

    run(30);
    EXPECT_LT(glm::distance(walker.transform().position(), g.transform().position()), 10.0f - 0.5f)
        << "and walks towards the goal";
    // Measured in the frame step, before that frame's walk: at most one frame's travel behind.
    EXPECT_NEAR(trail->agent->distance, glm::distance(walker.transform().position(), g.transform().position()),
                trail->agent->speed * kDt + 0.01f)
        << "the straight-line distance is kept up to date";
}

TEST_F(FootprintTrail, APrintEveryThreeTenthsOfASecondUnderTheWalkerUntilItArrives) {
    engine::Object& g = goal("player/footprints");
    run(1);
    game::FootPrint_Instan* trail = trailOf(g);
    ASSERT_NE(trail, nullptr);
    const engine::ObjectRef walker = trail->NavObj;

    // Started on frame 1: the first print 0.2 s later, then one each 0.3 s.
    const std::vector<int> frames = printFrames(*trail, 600, 1);
    ASSERT_GE(frames.size(), 5u);
    EXPECT_NEAR(frames[0], 1 + 12, 1);
    for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_NEAR(frames[i] - frames[i - 1], 18, 1) << "print " << i;

    EXPECT_FALSE(walker) << "the walker is gone once it is within the stopping distance";
    const std::vector<engine::Object*> prints = printsOf(*trail);
    EXPECT_EQ(static_cast<int>(prints.size()), trail->printsLaid()) << "every print is kept";
    ASSERT_FALSE(prints.empty());
    EXPECT_TRUE(trail->clone == prints.back());
    for (engine::Object* p : prints) {
        EXPECT_TRUE(p->activeSelf());
        EXPECT_NEAR(p->transform().position().y, 0.02f, 0.06f) << "on the ground, raised by the height offset";
    }
    // The prints lead from the player to the goal.
    EXPECT_LT(glm::distance(prints.front()->transform().position(), player->transform().position()), 1.0f);
    const float lastToGoal = glm::distance(prints.back()->transform().position(), g.transform().position());
    EXPECT_LT(lastToGoal, 1.5f + 0.3f * 2.5f + 0.1f);
    for (std::size_t i = 1; i < prints.size(); ++i)
        EXPECT_LE(glm::distance(prints[i]->transform().position(), g.transform().position()),
                  glm::distance(prints[i - 1]->transform().position(), g.transform().position()) + 0.05f);

    const int laid = trail->printsLaid();
    run(120);
    EXPECT_EQ(trail->printsLaid(), laid) << "a finished trail lays nothing more";
}

TEST_F(FootprintTrail, AGoalOutOfReachKeepsLayingPrintsAndPausingHoldsThem) {
    engine::Object& g = goal("trails/beacon");
    run(1);
    game::FootPrint_Instan* trail = trailOf(g);
    ASSERT_NE(trail, nullptr);
    const std::vector<int> frames = printFrames(*trail, 290, 1);
    // 0.2 s, then every 0.3 s: sixteen prints (0.2 to 4.7 s) in the 4.83 s run.
    EXPECT_NEAR(static_cast<int>(frames.size()), 16, 1);
    EXPECT_TRUE(trail->NavObj) << "the walker never gets close enough to leave";
    EXPECT_GT(trail->agent->distance, trail->agent->StoppingDistance);

    const engine::Object& print = *trail->clone;
    const glm::vec3 walkerAt = trail->NavObj->transform().position();
    EXPECT_NEAR(print.transform().position().y - walkerAt.y, 0.5f, 0.05f) << "raised by this template's offset";

    world.time().setTimeScale(0.0f);
    const int laid = trail->printsLaid();
    run(120);
    EXPECT_EQ(trail->printsLaid(), laid) << "no game time, no prints";
    world.time().setTimeScale(1.0f);
    run(40);
    EXPECT_GT(trail->printsLaid(), laid);

    // Removing the trail's holder takes the prints with it.
    const engine::ObjectRef last = trail->clone;
    world.destroy(g);
    run(1);
    EXPECT_FALSE(last);
}

TEST_F(FootprintTrail, WithoutAUsableTemplateThereIsNoTrailAndNoCrash) {
    engine::Object& none = goal("");
    run(2);
    EXPECT_EQ(none.transform().childCount(), 0u);
    EXPECT_TRUE(log->containsText("the level controller has no FootPrints_prefab"));

    world.destroy(none);
    engine::Object& bare = goal("trails/no_prints");
    run(2);
    EXPECT_EQ(bare.transform().childCount(), 1u);
    EXPECT_TRUE(log->contains("FootStepController on \"Goal\": the trail template \"trails/no_prints\" has no "
                              "FootPrint_Instan"));
}

}  // namespace
