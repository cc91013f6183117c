// Rigid bodies: gravity, constraints, kinematic bodies following their
// transforms, drag, forces and impulses, transforms moved by game code, and
// collision events between solid colliders.

#include <gtest/gtest.h>

#include "PhysicsProbe.h"
#include "engine/core/Log.h"

using namespace physics_test;
using engine::ForceMode;
using engine::Object;
using engine::Rigidbody;
using engine::RaycastHit;
using engine::RigidbodyConstraints;
using engine::World;

namespace {

void runSeconds(World& world, double seconds) {
    // Rounds to the nearest frame, because a quotient such as 29.999 would otherwise be cut to 29.
    // Half a second gives 30 frames.
    const int frames = int(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) world.step(kFrame);
}

// With a radius of 0.5 a ball at rest on the floor has its centre at y = 0.5, which the tests
// below rely on.
Rigidbody& makeBall(World& world, const std::string& name, glm::vec3 at) {
    Object& o = world.createObject(name);
    o.transform().setPosition(at);
    o.addComponent<engine::SphereCollider>().Radius = 0.5f;
    return o.addComponent<Rigidbody>();
}

TEST(PhysicsBodies, FallUnderGravityAndComeToRestOnTheFloor) {
    World world;
    makeFloor(world);
    Rigidbody& ball = makeBall(world, "Ball", {0, 5, 0});
    runSeconds(world, 0.5);
    // Free fall for 0.5 s: about 1.2 m down and 4.9 m/s.
    EXPECT_NEAR(ball.transform().position().y, 5.0f - 0.5f * 9.81f * 0.25f, 0.15f);
    // The tolerances leave room for stepping: speed and position advance in 0.02 s jumps, which
    // differs a little from the smooth formula.
    EXPECT_NEAR(ball.velocity().y, -4.9f, 0.3f);
    // The ball has 4.5 m to fall, which takes just under a second, so this leaves about two and a
    // half seconds to settle.
    runSeconds(world, 3.0);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f) << "resting on the floor";
    EXPECT_LT(glm::length(ball.velocity()), 0.1f);
}

TEST(PhysicsBodies, WithoutGravityAVelocityCarriesOn) {
    World world;
    Rigidbody& ball = makeBall(world, "Ball", {0, 5, 0});
    ball.UseGravity = false;
    // Set before the first step, so the body has to bring this velocity along when it enters the
    // simulation.
    ball.setVelocity({2, 0, 0});
    runSeconds(world, 1.0);
    EXPECT_NEAR(ball.transform().position().x, 2.0f, 0.05f);
    EXPECT_NEAR(ball.transform().position().y, 5.0f, 1e-3f);
}

struct ConstraintCase {
    const char* name;
    RigidbodyConstraints constraints;
    glm::bvec3 positionHeld;  // which axes of position must not change
    bool rotationHeld;
};

class PhysicsConstraints : public ::testing::TestWithParam<ConstraintCase> {};

// Motion is asked for twice: velocities before the first step, and forces once the body is being
// simulated. A frozen axis has to hold against both.
TEST_P(PhysicsConstraints, HoldTheFrozenAxesAgainstGravityPushesAndSpin) {
    World world;
    const ConstraintCase& c = GetParam();
    Rigidbody& body = makeBall(world, "Body", {1, 4, 2});
    body.setConstraints(c.constraints);
    body.setVelocity({1, 1, 1});
    body.setAngularVelocity({0, 3, 0});
    runSeconds(world, 0.1);
    body.addForce({50, 50, 50});
    body.addForce({1, 1, 1}, ForceMode::Impulse);
    body.addTorque({0, 0, 5}, ForceMode::Impulse);
    runSeconds(world, 1.0);
    const glm::vec3 p = body.transform().position();
    const glm::vec3 start(1, 4, 2);
    for (int axis = 0; axis < 3; ++axis) {
        if (c.positionHeld[axis]) EXPECT_NEAR(p[axis], start[axis], 1e-4f) << "axis " << axis;
        else EXPECT_GT(std::abs(p[axis] - start[axis]), 0.1f) << "axis " << axis << " should be free";
    }
    // The dot product with the identity is the cosine of half the angle turned: 1 means no turn,
    // and 0.99 about 16 degrees. The absolute value is needed because q and -q are the same
    // rotation.
    const float turned = std::abs(glm::dot(body.transform().rotation(), glm::quat(1, 0, 0, 0)));
    if (c.rotationHeld) EXPECT_GT(turned, 1.0f - 1e-6f);
    else EXPECT_LT(turned, 0.99f);
}

// The last case combines two flags with |, and must hold y and the rotation while x and z stay
// free.
INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsConstraints,
    ::testing::Values(
        ConstraintCase{"None", RigidbodyConstraints::None, {false, false, false}, false},
        ConstraintCase{"FreezeAll", RigidbodyConstraints::FreezeAll, {true, true, true}, true},
        ConstraintCase{"FreezePosition", RigidbodyConstraints::FreezePosition, {true, true, true}, false},
        ConstraintCase{"FreezeRotation", RigidbodyConstraints::FreezeRotation, {false, false, false}, true},
        ConstraintCase{"FreezeHeight", RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation,
                       {false, true, false}, true}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(PhysicsBodies, ConstraintsReadFromASceneListAndRelease) {
    World world;
    Rigidbody& body = makeBall(world, "Body", {0, 3, 0});
    // Writes the list field as a loaded scene would; constraints() then has to return the entries
    // joined into one mask.
    body.Constraints = {RigidbodyConstraints::FreezePositionY, RigidbodyConstraints::FreezeRotation};
    EXPECT_EQ(body.constraints(), RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    runSeconds(world, 0.5);
    EXPECT_NEAR(body.transform().position().y, 3.0f, 1e-4f);
    body.setConstraints(RigidbodyConstraints::None);
    // The setter and the list are two views of the same setting, so clearing one must empty the
    // other.
    EXPECT_TRUE(body.Constraints.empty());
    // From rest, half a second of falling is about 1.2 m, which brings the body from 3 to about
    // 1.8.
    runSeconds(world, 0.5);
    EXPECT_LT(body.transform().position().y, 2.0f) << "released, it falls";
}

// The paddle's face starts at x = 0.5 and the ball's near side at 0.7, so they meet after a few
// frames. The last position is 0.05 × 59 = 2.95 with the face at 3.45. An untouched ball would
// still be at 1.2.
TEST(PhysicsBodies, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    World world;
    Object& paddle = makeBox(world, "Paddle", {0, 1, 0}, {1, 2, 4});
    Rigidbody& kinematic = paddle.addComponent<Rigidbody>();
    kinematic.IsKinematic = true;
    Rigidbody& ball = makeBall(world, "Ball", {1.2f, 1, 0});
    ball.UseGravity = false;
    for (int i = 0; i < 60; ++i) {
        paddle.transform().setPosition({0.05f * float(i), 1, 0});
        world.step(kFrame);
    }
    EXPECT_NEAR(paddle.transform().position().x, 2.95f, 1e-5f) << "physics never moves a kinematic body";
    EXPECT_GT(ball.transform().position().x, 3.3f) << "the paddle pushed the ball ahead of it";
}

TEST(PhysicsBodies, DragSlowsAndAHighDragAlmostStops) {
    World world;
    Rigidbody& slow = makeBall(world, "Slow", {0, 5, 0});
    // Starts 10 m ahead of the other ball in the direction both travel, so the two never touch.
    Rigidbody& free = makeBall(world, "Free", {0, 5, 10});
    for (Rigidbody* b : {&slow, &free}) {
        b->UseGravity = false;
        b->setVelocity({0, 0, 10});
    }
    // Fifty steps of this drag bring 10 m/s down to about 0.006, which the tolerance of 0.01
    // allows for.
    slow.Drag = 8.0f;
    runSeconds(world, 1.0);
    EXPECT_NEAR(free.velocity().z, 10.0f, 1e-3f);
    // Fifty steps of 1 / (1 + 8 × 0.02).
    EXPECT_NEAR(slow.velocity().z, 10.0f * std::pow(1.0f / 1.16f, 50.0f), 0.01f);
}

// The expected speed depends on how a mode treats mass and time, so each case uses a mass other
// than 1 to tell the modes apart.
struct ForceCase {
    const char* name;
    ForceMode mode;
    glm::vec3 amount;
    float mass;
    float expectedSpeed;  // along +X after one fixed step
};

class PhysicsForces : public ::testing::TestWithParam<ForceCase> {};

TEST_P(PhysicsForces, ChangeTheVelocityByTheirMode) {
    World world;
    const ForceCase& c = GetParam();
    Rigidbody& body = makeBall(world, "Body", {0, 5, 0});
    body.UseGravity = false;
    body.Mass = c.mass;
    // Brings the body into the simulation first, so that the force acts on a body already there
    // and for one known step.
    world.step(0.02);  // in the world
    body.addForce(c.amount, c.mode);
    world.step(0.02);  // exactly one fixed step
    EXPECT_NEAR(body.velocity().x, c.expectedSpeed, 1e-4f);
    // No force is added this time: a force that lingered would raise the speed again.
    world.step(0.02);
    EXPECT_NEAR(body.velocity().x, c.expectedSpeed, 1e-4f) << "a force lasts one step; the speed stays";
}

// Force: 100 × 0.02 / 2 = 1. Acceleration leaves out the mass: 100 × 0.02 = 2. Impulse leaves out
// the time: 4 / 2 = 2. VelocityChange leaves out both: 4.
INSTANTIATE_TEST_SUITE_P(Physics, PhysicsForces,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, {100, 0, 0}, 2.0f, 1.0f},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, {100, 0, 0}, 2.0f, 2.0f},
                                           ForceCase{"Impulse", ForceMode::Impulse, {4, 0, 0}, 2.0f, 2.0f},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, {4, 0, 0}, 2.0f, 4.0f}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// After the jump to 20, half a second at 1 m/s gives 20.5. A body that lost its velocity would
// stay at 20, and one that ignored the move would end near 1.
TEST(PhysicsBodies, MovingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
    World world;
    Rigidbody& ball = makeBall(world, "Ball", {0, 5, 0});
    ball.UseGravity = false;
    ball.setVelocity({1, 0, 0});
    runSeconds(world, 0.5);
    ball.transform().setPosition({20, 5, 0});
    runSeconds(world, 0.5);
    EXPECT_NEAR(ball.transform().position().x, 20.5f, 0.05f);
}

TEST(PhysicsBodies, CollisionEventsBetweenABodyAndTheFloor) {
    journal().clear();
    World world;
    Object& floor = makeFloor(world);
    // The ball has 1 m to fall and lands after about 0.45 s at roughly 4.4 m/s, which leaves over
    // half a second of resting contact for the touch count.
    Rigidbody& ball = makeBall(world, "Ball", {0, 1.5f, 0});
    probe(floor, "floor");
    probe(ball.object(), "ball");
    runSeconds(world, 1.0);
    EXPECT_EQ(countOf("ball:hit:Floor"), 1);
    EXPECT_EQ(countOf("floor:hit:Ball"), 1);
    EXPECT_GT(countOf("ball:touch:Floor"), 10) << "resting on it";
    // The list also holds the later touch events, but the hit comes first, so the front entry is
    // the landing.
    const auto& hits = ball.object().getComponent<PhysicsProbe>()->collisions;
    ASSERT_FALSE(hits.empty());
    ASSERT_FALSE(hits.front().contacts.empty());
    EXPECT_GT(hits.front().contacts.front().normal.y, 0.9f) << "the normal points from the floor to the ball";
    EXPECT_GT(hits.front().relativeVelocity.y, 2.0f) << "the floor comes up at the falling ball";

    // At 8 m/s upwards the ball is still in the air half a second later, so it parts from the
    // floor once and does not land again.
    ball.setVelocity({0, 8, 0});
    runSeconds(world, 0.5);
    EXPECT_EQ(countOf("ball:part:Floor"), 1) << "leaving the floor";
}

TEST(PhysicsBodies, AZeroMassIsWarnedAndStillSimulates) {
    auto cap = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(cap);
    World world;
    Rigidbody& ball = makeBall(world, "Ball", {0, 5, 0});
    // Bullet treats a body of zero mass as static, so the fall checked below shows that the zero
    // does not reach it unchanged.
    ball.Mass = 0.0f;
    runSeconds(world, 0.3);
    EXPECT_TRUE(cap->containsText("mass 0.000000 is not positive"));
    EXPECT_LT(ball.transform().position().y, 5.0f);
    EXPECT_TRUE(std::isfinite(ball.transform().position().y));
}

TEST(PhysicsBodies, NonFiniteInputIsIgnoredWithAWarning) {
    auto cap = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(cap);
    World world;
    Rigidbody& ball = makeBall(world, "Ball", {0, 5, 0});
    // With gravity off nothing else moves the ball, so its position must be what it was at the
    // start. A NaN that got through would fail these comparisons too.
    ball.UseGravity = false;
    ball.setVelocity({NAN, 0, 0});
    ball.addForce({0, INFINITY, 0});
    runSeconds(world, 0.2);
    EXPECT_TRUE(cap->containsText("a non-finite velocity is ignored"));
    EXPECT_TRUE(cap->containsText("a non-finite force is ignored"));
    const glm::vec3 p = ball.transform().position();
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 5.0f);
}

TEST(PhysicsBodies, ColliderOnAChildMovesWithTheBodyAndDisablingTheBodyMakesItStatic) {
    World world;
    makeFloor(world);
    Object& crate = world.createObject("Crate");
    crate.transform().setPosition({0, 4, 0});
    Rigidbody& rb = crate.addComponent<Rigidbody>();
    Object& part = world.createObject("Part", &crate);
    // The box is 1 high and centred 0.5 up, so its underside is level with the crate's own origin.
    part.transform().setLocalPosition({0, 0.5f, 0});
    part.addComponent<engine::BoxCollider>().Size = {1, 1, 1};
    runSeconds(world, 2.0);
    // The child's box (centred 0.5 above the body) rests on the floor: the body sits at y = 0.
    EXPECT_NEAR(crate.transform().position().y, 0.0f, 0.05f);
    // The collider finds the body on its parent, as its own object has none.
    EXPECT_EQ(part.getComponent<engine::BoxCollider>()->attachedRigidbody(), &rb);

    // Losing the body must also clear the collider's link to it. The crate is then lifted to y = 4
    // and has to hang there, with no gravity acting on it.
    rb.setEnabled(false);
    crate.transform().setPosition({0, 4, 0});
    runSeconds(world, 1.0);
    EXPECT_NEAR(crate.transform().position().y, 4.0f, 1e-5f) << "without its body the crate is scenery";
    EXPECT_EQ(part.getComponent<engine::BoxCollider>()->attachedRigidbody(), nullptr);
    rb.setEnabled(true);
    // The fall from 4 takes about 0.9 s, so two seconds also leave time to settle.
    runSeconds(world, 2.0);
    EXPECT_NEAR(crate.transform().position().y, 0.0f, 0.05f) << "back in the world, it falls again";
}

TEST(PhysicsBodies, ANonFiniteTransformIsWarnedAndSpoilsNothingElse) {
    auto cap = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(cap);
    World world;
    makeFloor(world);
    Rigidbody& lost = makeBall(world, "Lost", {0, 2, 0});
    Rigidbody& other = makeBall(world, "Other", {3, 2, 0});
    Object& wall = makeBox(world, "Wall", {-3, 1, 0}, {1, 2, 1});
    // Both objects are simulated with good transforms first, so the bad values arrive in a world
    // that is already running.
    runSeconds(world, 0.2);
    // One NaN on a body and one infinity on a plain collider, since each component reports its own
    // warning.
    lost.transform().setPosition({NAN, 2, 0});
    wall.transform().setPosition({INFINITY, 1, 0});
    runSeconds(world, 1.0);
    EXPECT_TRUE(cap->containsText("Rigidbody on \"Lost\": its transform is not finite"));
    EXPECT_TRUE(cap->containsText("BoxCollider on \"Wall\": its transform is not finite"));
    const glm::vec3 p = other.transform().position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_NEAR(p.y, 0.5f, 0.05f) << "the other ball still fell and rests on the floor";
    RaycastHit hit;
    // The ray shows that queries still work as well: one bad position must not spoil the search
    // for the other colliders.
    EXPECT_TRUE(world.system<engine::PhysicsSystem>()->raycast({3, 5, 0}, {0, -1, 0}, 10.0f, &hit));
    EXPECT_EQ(hit.object.get(), &other.object());
    // Put back somewhere finite, the lost ball takes part again.
    lost.transform().setPosition({-6, 2, 0});
    // The ball has 1.5 m to fall, about 0.55 s, and must land like the other. Being lost for a
    // second may not shut it out for good.
    runSeconds(world, 1.0);
    EXPECT_NEAR(lost.transform().position().y, 0.5f, 0.05f);
}

}  // namespace
