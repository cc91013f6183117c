// The character mover: the ground flag on a floor and in the air, sliding
// along walls, steps and slopes, movers blocking each other, the disabled
// mover, and degenerate shapes.

#include <gtest/gtest.h>

#include "PhysicsProbe.h"
#include "engine/core/Log.h"

using namespace physics_test;
using engine::CharacterMover;
using engine::CollisionFlags;
using engine::Object;
using engine::World;

namespace {

// Moves like the game's walkers: a horizontal velocity, gravity building up in the air.
class GravityWalker : public engine::Component {
public:
    // In metres per second; the tests set it, and it stays in force until they change it.
    glm::vec3 horizontal{0.0f};
    float vertical = 0.0f;
    std::vector<bool> grounded;  // after each move
    // Needs a CharacterMover on the same object. Gravity and walking go into a single move, so the
    // flags afterwards describe both the floor below and any wall beside the walker.
    void onUpdate() override {
        auto* mover = getComponent<CharacterMover>();
        const float dt = world().time().deltaTime();
        // Clearing the fall speed on the ground keeps it from growing while the walker stands.
        // Gravity is still added afterwards, so each frame presses down by 20 / 60 / 60 m, about 6
        // mm, and the contact with the floor is found anew.
        if (mover->isGrounded()) vertical = 0.0f;
        vertical -= 20.0f * dt;
        mover->move((horizontal + glm::vec3(0, vertical, 0)) * dt);
        grounded.push_back(mover->isGrounded());
    }
};

void run(World& world, int frames) {
    for (int i = 0; i < frames; ++i) world.step(kFrame);
}

TEST(PhysicsMover, GroundedOnTheFloorAndNotInTheAir) {
    World world;
    makeFloor(world);
    Object& walker = makeWalker(world, "Walker", {0, 3, 0});
    auto& g = walker.addComponent<GravityWalker>();
    // After ten frames the walker has fallen 20 / 3600 * 55 = 0.3 m of its 3 m, so it is clearly
    // in the air.
    run(world, 10);
    EXPECT_FALSE(walker.getComponent<CharacterMover>()->isGrounded()) << "falling";
    EXPECT_FALSE(hasFlag(walker.getComponent<CharacterMover>()->collisionFlags(), CollisionFlags::Below));
    // The fall takes about 33 frames, so of the 70 recorded by now the last 20 lie well after the
    // landing.
    run(world, 60);
    auto* mover = walker.getComponent<CharacterMover>();
    EXPECT_TRUE(mover->isGrounded());
    // Compared for equality, not with hasFlag, so that a stray side or top contact fails as well.
    EXPECT_EQ(mover->collisionFlags(), CollisionFlags::Below) << "touching only the ground";
    EXPECT_NEAR(walker.transform().position().y, 0.0f, 0.02f) << "feet on the floor";
    // Standing still, pressed down by one frame of gravity each frame, it stays grounded every frame.
    const std::vector<bool> lastFrames(g.grounded.end() - 20, g.grounded.end());
    EXPECT_EQ(lastFrames, std::vector<bool>(20, true));

    g.horizontal = {3, 0, 0};
    run(world, 60);
    EXPECT_TRUE(mover->isGrounded()) << "walking stays on the ground";
    EXPECT_NEAR(walker.transform().position().x, 3.0f, 0.1f);
    EXPECT_NEAR(walker.transform().position().y, 0.0f, 0.02f);
}

TEST(PhysicsMover, WalkingOffALedgeLeavesTheGround) {
    World world;
    // The top is at y = 0 and ends at x = 2, and no floor lies below to catch the walker.
    makeBox(world, "Ledge", {0, -0.5f, 0}, {4, 1, 4});
    Object& walker = makeWalker(world, "Walker", {0, 0.005f, 0});
    auto& g = walker.addComponent<GravityWalker>();
    g.horizontal = {4, 0, 0};
    // 20 frames at 4 m/s cover 1.3 m, still on the ledge. The next 30 carry the walker past x = 3,
    // clear of the edge even with its 0.4 m radius.
    run(world, 20);
    EXPECT_TRUE(walker.getComponent<CharacterMover>()->isGrounded());
    run(world, 30);
    EXPECT_FALSE(walker.getComponent<CharacterMover>()->isGrounded());
    EXPECT_LT(walker.transform().position().y, -0.5f) << "falling past the ledge";
}

TEST(PhysicsMover, SlidesAlongAWallInsteadOfStopping) {
    World world;
    makeFloor(world);
    makeBox(world, "Wall", {0, 1, 2}, {10, 2, 0.5f});
    Object& walker = makeWalker(world, "Walker", {0, 0.01f, 0});
    auto* mover = walker.getComponent<CharacterMover>();
    // Diagonally into the wall: the along-the-wall part carries on.
    for (int i = 0; i < 60; ++i) {
        // The small downward part keeps the mover in touch with the floor; without it Below would
        // have nothing to report.
        mover->move(glm::vec3(2, -0.05f, 2) * float(kFrame));
        world.step(kFrame);
    }
    const glm::vec3 p = walker.transform().position();
    // The wall's near face is at 2 - 0.25 = 1.75, so the centre stops at 1.35, with 2 cm of slack.
    EXPECT_LT(p.z, 2.0f - 0.25f - 0.4f + 0.02f) << "kept out of the wall by its radius";
    // 2 m/s for one second is the full 2 m: the blocked z part takes nothing away from x.
    EXPECT_NEAR(p.x, 2.0f, 0.1f) << "slid along the wall";
    EXPECT_TRUE(hasFlag(mover->collisionFlags(), CollisionFlags::Sides));
    EXPECT_TRUE(hasFlag(mover->collisionFlags(), CollisionFlags::Below));
}

struct StepCase {
    const char* name;
    float obstacleHeight;
    bool climbs;
};

class PhysicsMoverSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(PhysicsMoverSteps, ClimbOnlyStepsUpToTheStepOffset) {
    World world;
    makeFloor(world);
    const float h = GetParam().obstacleHeight;
    // Centred at half its height, the box stands on the floor with its top at h. Its near face is
    // at z = 2 and its far one at z = 4.
    makeBox(world, "Step", {0, h * 0.5f, 3}, {4, h, 2});
    Object& walker = makeWalker(world, "Walker", {0, 0.01f, 0});
    auto& g = walker.addComponent<GravityWalker>();
    g.horizontal = {0, 0, 2};
    // Two seconds at 2 m/s cover 4 m at most, so a walker that climbs is still on the step and has
    // not dropped off behind it.
    run(world, 120);
    const glm::vec3 p = walker.transform().position();
    if (GetParam().climbs) {
        EXPECT_GT(p.z, 2.5f);
        EXPECT_NEAR(p.y, h, 0.03f) << "standing on the step";
    } else {
        // A blocked walker's centre stays one radius before the near face: 2 - 0.4 = 1.6.
        EXPECT_LT(p.z, 2.0f - 0.4f + 0.02f) << "stopped at the step";
        EXPECT_NEAR(p.y, 0.0f, 0.03f);
    }
}

// The heights bracket the step offset from both sides: 0.15 and 0.28 m must be climbed, 0.6 m must
// not.
INSTANTIATE_TEST_SUITE_P(Physics, PhysicsMoverSteps,
                         ::testing::Values(StepCase{"Kerb", 0.15f, true}, StepCase{"Stair", 0.28f, true},
                                           StepCase{"Wall", 0.6f, false}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(PhysicsMover, WalksUpAGentleSlopeButNotASteepOne) {
    World world;
    makeFloor(world);
    auto ramp = [&](const std::string& name, float degrees, float x) {
        Object& r = makeBox(world, name, {x, 0, 4}, {2, 0.2f, 6});
        // The negative angle about x lifts the end at +z and sinks the near end below the floor,
        // so the slope rises out of the ground with no edge to step over.
        r.transform().setRotation(engine::Transform::eulerToQuat({-degrees, 0, 0}));
        return &r;
    };
    ramp("Gentle", 20.0f, 0.0f);
    ramp("Steep", 60.0f, 10.0f);
    Object& a = makeWalker(world, "A", {0, 0.01f, 0});
    Object& b = makeWalker(world, "B", {10, 0.01f, 0});
    a.addComponent<GravityWalker>().horizontal = {0, 0, 2};
    b.addComponent<GravityWalker>().horizontal = {0, 0, 2};
    // Three seconds at 2 m/s lead to about z = 6, 2 m past the ramp's centre, where a 20 degree
    // slope is some 2 * tan 20° = 0.7 m up.
    run(world, 180);
    EXPECT_GT(a.transform().position().y, 0.5f) << "up the gentle ramp";
    // The limit leaves room for being lifted a little at the foot of the ramp, whose upper end is
    // about 3 * sin 60° = 2.6 m high.
    EXPECT_LT(b.transform().position().y, 0.35f) << "not up the steep one";
}

TEST(PhysicsMover, MoversBlockEachOtherAndADisabledOneBlocksNothing) {
    World world;
    makeFloor(world);
    Object& a = makeWalker(world, "A", {0, 0.01f, 0});
    Object& b = makeWalker(world, "B", {0, 0.01f, 2});
    auto* moverA = a.getComponent<CharacterMover>();
    for (int i = 0; i < 60; ++i) {
        moverA->move(glm::vec3(0, -0.05f, 3) * float(kFrame));
        world.step(kFrame);
    }
    // Unhindered, A would reach z = 3. The two radii of 0.4 m hold it 0.8 m before B, at about
    // 1.2.
    EXPECT_LT(a.transform().position().z, 2.0f - 0.8f + 0.03f) << "stopped by B";

    b.getComponent<CharacterMover>()->setEnabled(false);
    for (int i = 0; i < 60; ++i) {
        moverA->move(glm::vec3(0, -0.05f, 3) * float(kFrame));
        world.step(kFrame);
    }
    // From about 1.2 another second at 3 m/s leads to about 4.2, right through the place where B
    // stands.
    EXPECT_GT(a.transform().position().z, 3.0f) << "a disabled mover does not block";

    const glm::vec3 before = b.transform().position();
    const CollisionFlags flags = b.getComponent<CharacterMover>()->move({5, 0, 0});
    EXPECT_EQ(flags, CollisionFlags::None);
    EXPECT_EQ(b.transform().position(), before) << "a disabled mover does not move";
}

TEST(PhysicsMover, IsPushedOutOfWhatItWasPlacedInto) {
    World world;
    makeFloor(world);
    Object& walker = makeWalker(world, "Walker", {0, -0.3f, 0});  // feet sunk into the floor
    // No step runs in this test: this one move has to find the floor, lift the walker by 0.3 m and
    // set the ground flag.
    walker.getComponent<CharacterMover>()->move({0, -0.01f, 0});
    EXPECT_NEAR(walker.transform().position().y, 0.0f, 0.03f);
    EXPECT_TRUE(walker.getComponent<CharacterMover>()->isGrounded());
}

TEST(PhysicsMover, DynamicBodiesStopItAndBounceOffIt) {
    World world;
    makeFloor(world);
    Object& walker = makeWalker(world, "Walker", {0, 0.01f, 0});
    Object& crate = makeBox(world, "Crate", {0, 0.5f, 1.2f}, {0.6f, 1, 0.6f});
    crate.addComponent<engine::Rigidbody>().Mass = 1.0f;
    auto& g = walker.addComponent<GravityWalker>();
    g.horizontal = {0, 0, 2};
    run(world, 90);
    // The crate's near face is at 1.2 - 0.3 = 0.9, so the walker's centre stops at about 0.5.
    EXPECT_LT(walker.transform().position().z, 1.2f - 0.3f - 0.4f + 0.03f) << "the crate stops the walker";
    EXPECT_NEAR(crate.transform().position().z, 1.2f, 0.02f) << "and stays where it was";

    g.horizontal = glm::vec3(0.0f);
    Object& ball = world.createObject("Ball");
    // On the walker's own z, so that the ball meets it head-on and does not glance past.
    ball.transform().setPosition({3, 0.9f, walker.transform().position().z});
    ball.addComponent<engine::SphereCollider>().Radius = 0.3f;
    auto& rb = ball.addComponent<engine::Rigidbody>();
    // Without gravity the ball keeps its height of 0.9 m and hits the walker's body instead of
    // dropping to the floor.
    rb.UseGravity = false;
    rb.setVelocity({-4, 0, 0});
    run(world, 60);
    // Nothing in the way, the ball would be at x = 3 - 4 = -1 after a second. Stopped or thrown
    // back, it stays beyond the two radii, 0.4 + 0.3 m.
    EXPECT_GT(ball.transform().position().x, 0.4f + 0.3f - 0.05f) << "the standing walker stopped the ball";
    EXPECT_NEAR(walker.transform().position().x, 0.0f, 1e-4f) << "and was not moved by it";
}

TEST(PhysicsMover, DegenerateShapeIsWarnedAndMovesWithoutColliding) {
    auto cap = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(cap);
    World world;
    makeFloor(world);
    Object& walker = makeWalker(world, "Walker", {0, 1, 0});
    auto* mover = walker.getComponent<CharacterMover>();
    mover->Radius = 0.0f;
    // The shape is checked during the step, so the warning is there before any move is made.
    world.step(0.02);
    EXPECT_TRUE(cap->containsText("CharacterMover on \"Walker\": the character mover has a zero, negative"));
    mover->move({0, -3, 0});
    // The whole displacement is applied, 1 - 3 = -2, straight through the floor at y = 0.
    EXPECT_NEAR(walker.transform().position().y, -2.0f, 1e-5f) << "nothing to collide with";
    EXPECT_FALSE(mover->isGrounded());
    // A NaN added to the position would stay there through every later move, so the whole
    // displacement is dropped.
    mover->move({NAN, 0, 0});
    EXPECT_TRUE(cap->containsText("a move by a non-finite displacement is ignored"));
    EXPECT_TRUE(std::isfinite(walker.transform().position().x));
    // Fixed, it collides again.
    mover->Radius = 0.4f;
    // Put back above the floor first, since the free move left the walker 2 m below it.
    walker.transform().setPosition({0, 1, 0});
    world.step(kFrame);
    // The same 3 m move as before now ends at the floor, y = 0, and not at -2.
    mover->move({0, -3, 0});
    EXPECT_NEAR(walker.transform().position().y, 0.0f, 0.02f);
}

}  // namespace
