// Fleeing and following characters: the thief who runs his route once she
// comes near, the pickpocket who backs away, the prisoner who follows at his
// distance, and the character who turns and runs at her when she is too close.

#include <gtest/gtest.h>

#include <cmath>

#include "CharactersTestWorld.h"
#include "game/characters/AwayFromPlayer.h"
#include "game/characters/OnFollowScript.h"
#include "game/characters/PlayerFollow.h"
#include "game/characters/RunFromPLayerAi.h"
#include "game/characters/RunFromPlayer.h"

using namespace chartest;

namespace {

// --- RunFromPLayerAi ------------------------------------------------------------

class FleeWorld : public CharacterWorld {
protected:
    // Builds a thief on a walker, whose "Model" child carries the animator that the "run" flag is
    // read from. The caller sets Player afterwards, before the first frame is stepped. The default
    // distances make him set off when she is less than 8 m but more than 2 m away. The route holds
    // objects of the same world and may be empty.
    game::RunFromPLayerAi& thief(glm::vec3 at, std::vector<engine::Object*> route, int detect = 8, int minDist = 2) {
        engine::Object& o = walker("Thief", at);
        auto& r = o.addComponent<game::RunFromPLayerAi>();
        for (auto* p : route) r.points.push_back(p);
        r.DetectDistance = detect;
        r.MinDist = minDist;
        r.MoveSpeed = 4.0f;
        r.mainModel = o.transform().find("Model")->object().ref();
        return r;
    }
};

// One distance and what he should do at it. The name becomes part of the test's name, so it may
// hold only letters and digits.
struct TriggerCase {
    const char* name;
    float playerDistance;
    bool released;
    bool runFlag;
};

// FleeWorld is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class FleeTrigger : public FleeWorld, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(FleeTrigger, HeSetsOffOnlyWithinReachAndBeyondMinDist) {
    const TriggerCase& c = GetParam();
    flatGround();
    engine::Object& p = player({-10, 0, 0});
    // Both stand at x = -10, so the distance between them is exactly playerDistance along z.
    game::RunFromPLayerAi& t = thief({-10, 0, c.playerDistance}, {&point("R0", {10, 0, 10})});
    t.Player = &p;
    run(2);
    EXPECT_FLOAT_EQ(t.agent->Speed, 4.0f);
    // A stopped agent is how he waits; being released means that the stop is lifted.
    EXPECT_EQ(!t.agent->isStopped(), c.released);
    EXPECT_EQ(animatorOf(t.object()).getBool("run"), c.runFlag);
    seconds(1);
    // Measured from where he was placed. At 4 m/s he could cover nearly 4 m in the second, so
    // asking for 1 m leaves him time to turn and get up to speed, while 0.05 m allows a waiting
    // agent to settle.
    const float moved = flatDistance(t.object(), {-10, 0, c.playerDistance});
    if (c.released) EXPECT_GT(moved, 1.0f);
    else EXPECT_LT(moved, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Distances, FleeTrigger,
    ::testing::Values(TriggerCase{"FarAway", 12.0f, false, false},
                      TriggerCase{"JustOutOfReach", 8.1f, false, false},
                      TriggerCase{"JustWithinReach", 7.9f, true, true},
                      TriggerCase{"WithinReach", 5.0f, true, true},
                      TriggerCase{"JustWithinMinDist", 1.9f, false, false},
                      TriggerCase{"TooClose", 1.0f, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FleeWorld, OnceReleasedHeRunsHisRouteInOrderForGood) {
    flatGround();
    std::vector<engine::Object*> route = {&point("R0", {10, 0, 10}), &point("R1", {-10, 0, 10}), &point("R2", {-10, 0, -10})};
    // She starts 5 m from him, between MinDist and DetectDistance, so he is released at once.
    engine::Object& p = player({10, 0, -15});
    game::RunFromPLayerAi& t = thief({10, 0, -10}, route);
    t.Player = &p;
    run(2);
    ASSERT_FALSE(t.agent->isStopped());
    // About 21 m from where he started, well outside his reach of 8, so nothing but the earlier
    // release keeps him running.
    p.transform().setPosition({25, 0, -25});  // she falls far behind; he keeps going
    std::vector<int> visits;
    // Five visits take about 108 m: four legs of 20 m and the diagonal of 28 m from R2 back to R0.
    // That is some 27 s at 4 m/s, so the limit of 40 s ends the loop only if he gets stuck.
    for (int frame = 0; frame < 60 * 40 && visits.size() < 5; ++frame) {
        world.step(kFrame);
        // A point counts as visited within 0.8 m, and only when it differs from the last one
        // noted, so the several frames he spends near it add one entry.
        for (int i = 0; i < 3; ++i)
            if (flatDistance(t.object(), route[static_cast<std::size_t>(i)]->transform().position()) < 0.8f &&
                (visits.empty() || visits.back() != i))
                visits.push_back(i);
    }
    EXPECT_EQ(visits, (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_FALSE(t.agent->isStopped()) << "never stopped again";
    EXPECT_FALSE(animatorOf(t.object()).getBool("run")) << "out of reach the flag is down, though he runs on";
}

TEST_F(FleeWorld, ARouteOfOnePointKeepsBringingHimBackToIt) {
    flatGround();
    engine::Object& only = point("Only", {5, 0, 0});
    // Her 4 m from him are within reach, so he is released. The point is 10 m away, 2.5 s at his
    // speed, and the 5 s below leave him time to arrive and stay.
    engine::Object& p = player({-5, 0, 4});
    game::RunFromPLayerAi& t = thief({-5, 0, 0}, {&only});
    t.Player = &p;
    seconds(5);
    EXPECT_LT(flatDistance(t.object(), only.transform().position()), 0.8f);
    // About 7 m from the point. He has already arrived once, so he comes back only if he goes on
    // heading for the same point after reaching it.
    t.transform().setPosition({0, 0, -5});  // knocked aside
    seconds(4);
    EXPECT_LT(flatDistance(t.object(), only.transform().position()), 0.8f) << "back to his one point";
    // With a single point the index has nowhere else to go; it must not run past the end of the
    // route.
    EXPECT_EQ(t.destPoint, 0);
}

TEST_F(FleeWorld, WithoutARouteOrWithoutHerHeNeverRunsOnTheSpot) {
    flatGround();
    // She is 4 m from the first thief and 5 m from the second, so distance holds neither of them
    // back: the first stays only because his route is empty.
    engine::Object& p = player({0, 0, 4});
    game::RunFromPLayerAi& lost = thief({0, 0, 0}, {});
    lost.Player = &p;
    seconds(1);
    EXPECT_TRUE(warned("no points to run to"));
    EXPECT_FALSE(animatorOf(lost.object()).getBool("run"));
    EXPECT_LT(flatDistance(lost.object(), {0, 0, 0}), 0.05f);

    game::RunFromPLayerAi& t = thief({3, 0, 0}, {&point("Far", {15, 0, 15})});
    t.Player = &p;
    run(2);
    ASSERT_TRUE(animatorOf(t.object()).getBool("run"));
    // The object lasts to the end of the frame, so the second of the two frames is the one in
    // which he finds her gone.
    world.destroy(p);
    run(2);
    EXPECT_FALSE(animatorOf(t.object()).getBool("run")) << "the flag drops when the player is gone";
    EXPECT_FALSE(anyError());
}

// --- PlayerFollow and OnFollowScript ---------------------------------------------

TEST_F(CharacterWorld, ThePrisonerFollowsAtHisDistanceOnceSetFollowing) {
    flatGround();
    engine::Object& p = player({0, 0, 0});
    engine::Object& prisoner = walker("Prisoner", {0, 0, -10});
    auto& follow = prisoner.addComponent<game::PlayerFollow>();
    follow.Player = &p;
    follow.mainModel = prisoner.transform().find("Model")->object().ref();
    follow.MoveSpeed = 3;
    follow.MinDist = 2;
    follow.walkbool = true;
    // Switched off before the first frame, so he stands still until the starter turns him on.
    follow.setEnabled(false);
    engine::Object& next = world.createObject("Next");
    next.setActive(false);
    engine::Object& escort = world.createObject("Escort");
    // Inactive, so its OnFollowScript does not start with the world but in the frame that makes
    // the object active below.
    escort.setActive(false);
    auto& starter = escort.addComponent<game::OnFollowScript>();
    starter.Prisoner = &prisoner;
    starter.Next = &next;
    seconds(1);
    EXPECT_LT(flatDistance(prisoner, {0, 0, -10}), 0.01f) << "he waits until he is told";

    escort.setActive(true);
    run(1);
    EXPECT_TRUE(follow.enabled());
    EXPECT_TRUE(next.activeSelf());
    run(1);
    engine::Animator& anim = animatorOf(prisoner);
    EXPECT_TRUE(anim.getBool("walk")) << "walkbool: he walks";
    EXPECT_FALSE(anim.getBool("run"));
    // With the two frames before it this makes 62 frames at 3 m/s, or 3.1 m, which puts him at z =
    // -6.9.
    seconds(1);
    // He set off in the frame the escort started: 62 frames of MoveSpeed so far.
    EXPECT_NEAR(prisoner.transform().position().z, -10.0f + 3.0f * 62.0f / 60.0f, 0.02f) << "MoveSpeed a second";
    // From there 4.9 m remain until he is within 2 m of her, about 1.6 s at his speed, so 5 s is
    // ample.
    ASSERT_TRUE(runUntil([&] { return !anim.getBool("walk"); }, 5));
    // He moves 3 / 60 = 0.05 m in a frame, so the first gap below 2 m lies between 1.95 and 2. The
    // lower limit of 1.9 leaves one more step of room.
    const float gap = glm::distance(prisoner.transform().position(), p.transform().position());
    EXPECT_LT(gap, 2.0f);
    EXPECT_GT(gap, 1.9f) << "he stops within MinDist, not on her";

    // She walks off; he follows and keeps his distance.
    for (int i = 0; i < 240; ++i) {
        // She goes at 2 m/s for 4 s, slower than his 3 m/s, so he can catch up while she is still
        // moving.
        p.transform().setPosition({2.0f * static_cast<float>(i) / 60.0f, 0, 0});
        world.step(kFrame);
    }
    // She stands now; this gives him time to close what is left and stop before the gap is
    // measured.
    seconds(2);
    const float after = glm::distance(prisoner.transform().position(), p.transform().position());
    EXPECT_LT(after, 2.0f);
    EXPECT_GT(after, 1.9f);
}

// A wall across the floor between him and her, with a doorway at one end:
// he walks round through the doorway, never through the wall, and still
// ends within his distance of her. Cases: she waits straight across the wall,
// and she waits across it far from the doorway, so the straight line and the
// way round part the most.
struct WallCase {
    const char* name;
    glm::vec3 her;
};

class FollowRoundWall : public CharacterWorld, public ::testing::WithParamInterface<WallCase> {};

TEST_P(FollowRoundWall, HeGoesThroughTheDoorwayNotTheWall) {
    engine::Object& town = flatGround();
    // The wall: from the floor's west edge to x = 6 at z = 0, 0.4 m thick; the doorway is x 6 .. 10.
    engine::Object& wall = world.createObject("Wall", &town);
    // Centred at x = -12 and 36 m wide, it runs from -30, the edge of the 60 m floor, to 6.
    wall.transform().setPosition({-12, 1.5f, 0});
    wall.addComponent<engine::BoxCollider>().Size = {36.0f, 3.0f, 0.4f};
    engine::Object& end = world.createObject("End Wall", &town);
    // Closes the doorway's far side: 0.4 m wide around x = 10.2, so its near face is at x = 10,
    // and from z = -12.2 to 0.2, which joins it to the line of the first wall.
    end.transform().setPosition({10.2f, 1.5f, -6});
    end.addComponent<engine::BoxCollider>().Size = {0.4f, 3.0f, 12.4f};

    engine::Object& p = player(GetParam().her);
    engine::Object& prisoner = walker("Prisoner", {-10, 0, -3});
    world.destroy(*prisoner.getComponent<engine::NavMeshAgent>());  // he walks by his own position
    auto& follow = prisoner.addComponent<game::PlayerFollow>();
    follow.Player = &p;
    follow.mainModel = prisoner.transform().find("Model")->object().ref();
    follow.MoveSpeed = 3;
    follow.MinDist = 2;
    follow.walkbool = true;

    bool crossedWall = false;
    bool wentThroughDoorway = false;
    float lastZ = prisoner.transform().position().z;
    // The longer case is a way of about 45 m, some 15 s at 3 m/s. The loop runs its full 20 s
    // without leaving early, so the checks after it see him at rest.
    for (int i = 0; i < 60 * 20; ++i) {
        world.step(kFrame);
        const glm::vec3 at = prisoner.transform().position();
        // Where he passes the line of the wall says whether he went through it.
        if ((lastZ < 0.0f) != (at.z < 0.0f)) {
            // The wall ends at x = 6, so a change in the sign of z with x below that means he
            // passed through it, and beyond it that he used the doorway.
            if (at.x < 6.0f) crossedWall = true;
            else wentThroughDoorway = true;
        }
        if (at.x > 10.0f) crossedWall = true;  // nor through the end wall
        lastZ = at.z;
    }
    EXPECT_FALSE(crossedWall) << "he walked through a wall";
    EXPECT_TRUE(wentThroughDoorway) << "he never came round to her side";
    const float gap = glm::distance(prisoner.transform().position(), p.transform().position());
    EXPECT_LT(gap, 2.0f) << "he ends within MinDist of her";
    EXPECT_FALSE(animatorOf(prisoner).getBool("walk")) << "and stands there";
    EXPECT_NEAR(prisoner.transform().position().y, 0.0f, 0.05f) << "level, not tipped by a corner";
    EXPECT_FALSE(anyError());
}

// Straight across she is only 6 m away while the way round is over 30 m, so a follower who went by
// the straight line would be caught in the wall. The second case puts her 34 m or so beyond the
// doorway's corner counted there and back from his side, so he must first walk away from her.
INSTANTIATE_TEST_SUITE_P(Ways, FollowRoundWall,
                         ::testing::Values(WallCase{"StraightAcross", {-10, 0, 3}},
                                           WallCase{"FarFromTheDoorway", {-24, 0, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no way round (a wall right across the floor) he is not left standing
// at the wall: he comes to her straight, as he would without a mesh.
TEST_F(CharacterWorld, AFollowerWithNoWayToHerStillComesToHer) {
    engine::Object& town = flatGround();
    engine::Object& wall = world.createObject("Wall", &town);
    wall.transform().setPosition({0, 1.5f, 0});
    // As wide as the floor itself, so the navigation surface is cut in two and no path joins the
    // halves.
    wall.addComponent<engine::BoxCollider>().Size = {60.0f, 3.0f, 0.4f};
    engine::Object& p = player({0, 0, 6});
    engine::Object& prisoner = walker("Prisoner", {0, 0, -6});
    world.destroy(*prisoner.getComponent<engine::NavMeshAgent>());
    auto& follow = prisoner.addComponent<game::PlayerFollow>();
    follow.Player = &p;
    follow.mainModel = prisoner.transform().find("Model")->object().ref();
    follow.MoveSpeed = 3;
    // MinDist keeps its default here. To come within 2 m he has 10 m to go, about 3.4 s at 3 m/s,
    // so 6 s is enough only if he does not wait at the wall.
    seconds(6);
    EXPECT_LT(glm::distance(prisoner.transform().position(), p.transform().position()), 2.0f);
    EXPECT_FALSE(anyError());
}

TEST_F(CharacterWorld, AFollowerWithNoReachCoversAnyDistanceWithinAFewFrames) {
    // No floor or navigation surface is built in this test, and she stands far beyond any reach he
    // begins with.
    engine::Object& p = player({120, 0, 0});
    engine::Object& prisoner = walker("Prisoner", {0, 0, 0});
    auto& follow = prisoner.addComponent<game::PlayerFollow>();
    follow.Player = &p;
    // From zero, the reach grows by 50 in each frame in which she is still outside it: 50 and 100
    // fall short of her 120 m, 150 does not. He moves in the same frame in which the reach first
    // covers her.
    follow.DetectDistance = 0.0f;
    follow.mainModel = prisoner.transform().find("Model")->object().ref();
    run(1);
    EXPECT_FLOAT_EQ(follow.DetectDistance, 50.0f);
    EXPECT_FLOAT_EQ(prisoner.transform().position().x, 0.0f);
    run(1);
    EXPECT_FLOAT_EQ(follow.DetectDistance, 100.0f);
    EXPECT_FLOAT_EQ(prisoner.transform().position().x, 0.0f);
    run(1);
    EXPECT_FLOAT_EQ(follow.DetectDistance, 150.0f) << "the third frame covers 120 m";
    EXPECT_GT(prisoner.transform().position().x, 0.0f) << "and he sets off";
    // walkbool is left alone here, and it is the "run" flag that goes up, unlike the prisoner
    // above, who was set to walk.
    EXPECT_TRUE(animatorOf(prisoner).getBool("run"));
    run(10);
    EXPECT_FLOAT_EQ(follow.DetectDistance, 150.0f) << "it never shrinks and grows no more";
}

// --- AwayFromPlayer (animator mode) ------------------------------------------------

TEST_F(CharacterWorld, ThePickpocketBacksAwayWhileSheIsWithinMaxDist) {
    flatGround();
    engine::Object& p = player({0, 0.01f, 0});
    // She is placed 1 cm above the floor and moved 5 cm down, so the mover meets the ground before
    // the first frame.
    p.getComponent<engine::CharacterMover>()->move({0, -0.05f, 0});  // she stands on the ground
    engine::Object& pick = walker("Pickpocket", {0, 0, 4});
    // Without the agent nothing but the script moves him, so the distances below measure MoveSpeed
    // alone.
    world.destroy(*pick.getComponent<engine::NavMeshAgent>());
    auto& away = pick.addComponent<game::AwayFromPlayer>();
    away.Player = &p;
    away.mainModel = pick.transform().find("Model")->object().ref();
    away.b_Animator = true;
    // Less than MaxDist on purpose: left at 5 he would lose sight of her before he had backed off
    // to 6 m. The first frame raises it to 6 + 2 = 8.
    away.DetectDistance = 5;
    away.MaxDist = 6;
    away.MoveSpeed = 2;
    run(1);
    EXPECT_EQ(away.DetectDistance, 8) << "raised to MaxDist + 2";
    engine::Animator& anim = animatorOf(pick);
    EXPECT_TRUE(anim.getBool("run"));
    seconds(0.5);
    // One frame and then 30 more make 31 frames at 2 m/s, or about 1.03 m, from z = 4 to 5.03.
    EXPECT_NEAR(pick.transform().position().z, 4.0f + 2.0f * (0.5f + 1.0f / 60.0f), 0.02f) << "backing away from her";
    EXPECT_NEAR(pick.transform().forward().z, -1.0f, 1e-3f) << "still facing her";
    // A little under 1 m is left to MaxDist, about half a second. He moves 0.033 m in a frame, so
    // he stops just past 6 m, well inside the 6.1 allowed.
    ASSERT_TRUE(runUntil([&] { return !anim.getBool("run"); }, 3));
    EXPECT_GT(pick.transform().position().z, 5.99f);
    EXPECT_LT(pick.transform().position().z, 6.1f) << "beyond MaxDist he stops";
}

TEST_F(CharacterWorld, ThePickpocketStaysUprightWhenSheIsAboveHim) {
    flatGround();
    engine::Object& p = player({0, 0.01f, 0});
    p.getComponent<engine::CharacterMover>()->move({0, -0.05f, 0});
    engine::Object& pick = world.createObject("Pickpocket");
    // 2 m below her and 3 m away. Looking straight at her would tip him by about 34 degrees and
    // bring up.y down to some 0.83, far outside the tolerance below.
    pick.transform().setPosition({0, -2.0f, 3});
    auto& away = pick.addComponent<game::AwayFromPlayer>();
    away.Player = &p;
    // The object stands in as its own model and has no animator, so animator mode has to cope with
    // finding none.
    away.mainModel = &pick;
    away.b_Animator = true;
    run(10);
    const glm::vec3 up = pick.transform().up();
    EXPECT_NEAR(up.y, 1.0f, 1e-3f) << "looking along his own heading with the world's up";
}

// --- RunFromPlayer -------------------------------------------------------------------

TEST_F(CharacterWorld, TooCloseHeTurnsAndRunsAtHerOtherwiseHeOnlyFacesHer) {
    flatGround();
    engine::Object& p = player({0, 0, 0});
    // 3 m from her, beyond the MinDist of 2 set below, so at first he should only turn.
    engine::Object& o = walker("Runner", {3, 0, 0});
    world.destroy(*o.getComponent<engine::NavMeshAgent>());
    auto& mover = o.addComponent<engine::CharacterMover>();
    mover.Radius = 0.3f;
    auto& r = o.addComponent<game::RunFromPlayer>();
    r.Player = &p;
    r.mainModel = o.transform().find("Model")->object().ref();
    r.MinDist = 2;
    r.MoveSpeed = 1;
    run(1);
    // The test never sets the controller; the script finds the mover on its own object.
    EXPECT_EQ(r.controller.get(), &mover);
    EXPECT_NEAR(o.transform().forward().x, -1.0f, 1e-3f) << "within reach he faces her";
    EXPECT_FALSE(animatorOf(o).getBool("run"));
    // One frame of a pull of 20 gives -20 / 60, about -0.33. It is there although he is not
    // running.
    EXPECT_NEAR(r.moveDirection.y, -20.0f / 60.0f, 1e-4f) << "gravity builds up every frame she is set";
    const float x0 = o.transform().position().x;
    run(10);
    EXPECT_NEAR(o.transform().position().x, x0, 0.01f) << "at or beyond MinDist he stays";

    // Now 1.5 m away and still on his -x side, so running at her makes his x smaller; running away
    // would make it larger.
    p.transform().setPosition({1.5f, 0, 0});
    run(1);
    EXPECT_TRUE(animatorOf(o).getBool("run"));
    EXPECT_LT(o.transform().position().x, x0) << "closer than MinDist he runs at her";
    EXPECT_FALSE(anyError());
}

// --- The chase fixture ------------------------------------------------------------

TEST_F(CharacterWorld, TheChaseFixturePlaysThroughTheStick) {
    ASSERT_TRUE(world.loadSceneNow("CharactersChase"));
    run(2);
    engine::Object* thiefObject = world.findByPath("Thief");
    engine::Object* her = world.findByPath("Player");
    engine::Object* prisoner = world.findByPath("Prisoner");
    // An ASSERT, since the three pointers are null for a path that is not in the scene and are
    // dereferenced from here on.
    ASSERT_TRUE(thiefObject && her && prisoner);
    auto* t = thiefObject->getComponent<game::RunFromPLayerAi>();
    EXPECT_TRUE(prisoner->getComponent<game::PlayerFollow>()->enabled()) << "set following at start";
    EXPECT_TRUE(world.findByPath("Escort/Hint")->activeSelf());
    EXPECT_TRUE(t->agent->isStopped());
    // She walks towards him with the stick (the camera looks along +Z, and so does she).
    input->setAxis("Vertical", 1.0f);
    ASSERT_TRUE(runUntil([&] { return !t->agent->isStopped(); }, 5)) << "he never noticed her";
    // Taken right after the frame in which he was released. She moves only a little in a frame, so
    // a gap well below 8 m would mean that he noticed her late.
    const float when = glm::distance(thiefObject->transform().position(), her->transform().position());
    EXPECT_LE(when, 8.0f);
    EXPECT_GT(when, 7.8f) << "released as she came within 8 m";
    // The axis keeps its value until it is set again, so without this she would walk on through
    // the six seconds below.
    input->setAxis("Vertical", 0.0f);
    seconds(6);
    EXPECT_GT(flatDistance(*thiefObject, {3, 0, -6}), 5.0f) << "off round his route";
    EXPECT_LT(glm::distance(prisoner->transform().position(), her->transform().position()), 2.05f) << "the prisoner kept up";
    EXPECT_FALSE(anyError());
}

}  // namespace
