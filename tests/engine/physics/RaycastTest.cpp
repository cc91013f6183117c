// Rays: the nearest solid collider along the ray, what the hit says, and rays
// that hit nothing by rule (triggers, colliders the ray starts in, bad input).

#include <gtest/gtest.h>

#include "PhysicsProbe.h"
#include "engine/core/Log.h"

using namespace physics_test;
using engine::Object;
using engine::RaycastHit;
using engine::World;

namespace {

// Four colliders around a ray origin at (0, 1, 0): along +Z the trigger from 1.5 to 2.5, then Near
// from 4.5 and Far from 9.5; along +X the ball, whose surface begins at 4. Each test gets its own
// world.
class PhysicsRays : public ::testing::Test {
protected:
    void SetUp() override {
        makeBox(world, "Near", {0, 1, 5}, {2, 2, 1});
        makeBox(world, "Far", {0, 1, 10}, {2, 2, 1});
        makeBox(world, "Zone", {0, 1, 2}, {4, 4, 1}, true);  // a trigger in front of both
        Object& ball = world.createObject("Ball");
        ball.transform().setPosition({5, 1, 0});
        ball.addComponent<engine::SphereCollider>().Radius = 1.0f;
        // Without this the ball would start to fall in the steps the tests take and drop away from
        // the rays cast at y = 1.
        ball.addComponent<engine::Rigidbody>().UseGravity = false;
        // One step brings the new colliders into the physics world before a ray is cast.
        world.step(kFrame);
    }
    World world;
    engine::PhysicsSystem& physics() { return *world.system<engine::PhysicsSystem>(); }
};

TEST_F(PhysicsRays, HitTheNearestSolidColliderAndIgnoreTriggers) {
    RaycastHit hit;
    // The ray crosses Zone first and must still report Near, whose front face is at 5 - 0.5 = 4.5.
    ASSERT_TRUE(physics().raycast({0, 1, 0}, {0, 0, 1}, 20.0f, &hit));
    EXPECT_EQ(hit.object->name(), "Near");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    // The normal points out of the face, back towards where the ray came from.
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hit.collider.get(), hit.object->getComponent<engine::BoxCollider>());
    // Near has a collider but no Rigidbody, so this stays empty even though the ray hit.
    EXPECT_FALSE(hit.rigidbody);
}

struct RayCase {
    const char* name;
    glm::vec3 origin, direction;
    float length;
    const char* expected;  // the object hit, or null for a miss
};

class PhysicsRayCases : public PhysicsRays, public ::testing::WithParamInterface<RayCase> {};

TEST_P(PhysicsRayCases, HitWhatLiesOnTheRay) {
    const RayCase& c = GetParam();
    RaycastHit hit;
    const bool found = physics().raycast(c.origin, c.direction, c.length, &hit);
    if (!c.expected) {
        EXPECT_FALSE(found);
        EXPECT_FALSE(hit.object) << "a miss leaves the hit empty";
        return;
    }
    // Has to stop the test on a miss, because the next line follows hit.object.
    ASSERT_TRUE(found);
    EXPECT_EQ(hit.object->name(), c.expected);
}

// A length of 4 ends short of the face at 4.5. A start at z = 5 is inside Near, which is passed
// over for Far. From z = 20 backwards, Far's rear face at 10.5 comes first. Straight up there is
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsRayCases,
    ::testing::Values(RayCase{"TooShortToReach", {0, 1, 0}, {0, 0, 1}, 4.0f, nullptr},
                      RayCase{"StartingInsideSkipsThatCollider", {0, 1, 5}, {0, 0, 1}, 20.0f, "Far"},
                      RayCase{"UnnormalisedDirection", {0, 1, 0}, {0, 0, 7}, 20.0f, "Near"},
                      RayCase{"BackwardsFromBehind", {0, 1, 20}, {0, 0, -1}, 30.0f, "Far"},
                      RayCase{"ABody", {0, 1, 0}, {1, 0, 0}, 10.0f, "Ball"},
                      RayCase{"PastEverything", {0, 1, 0}, {0, 1, 0}, 50.0f, nullptr}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(PhysicsRays, ABodyHitNamesItsRigidbody) {
    RaycastHit hit;
    // Goes through the static entry point, where the other tests ask the world's physics system
    // directly.
    ASSERT_TRUE(engine::Physics::raycast({0, 1, 0}, {1, 0, 0}, 10.0f, &hit));
    EXPECT_EQ(hit.rigidbody.get(), world.find("Ball")->getComponent<engine::Rigidbody>());
    // The ball's centre is 5 away and its radius is 1.
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
}

TEST_F(PhysicsRays, SeeAColliderMovedThisFrame) {
    // The front face moves from 4.5 to 2.5. The step that follows carries the new transform into
    // the physics world, and a stale collider would still answer 4.5.
    world.find("Near")->transform().setPosition({0, 1, 3});
    world.step(kFrame);
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast({0, 1, 0}, {0, 0, 1}, 20.0f, &hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
}

struct BadRay {
    const char* name;
    glm::vec3 origin, direction;
    float length;
    const char* warning;
};

class PhysicsBadRays : public PhysicsRays, public ::testing::WithParamInterface<BadRay> {};

TEST_P(PhysicsBadRays, WarnAndMiss) {
    auto cap = std::make_shared<engine::CaptureLogSink>();
    // The sink must be in place before the ray is cast, since the warning is logged during the
    // call.
    engine::ScopedLogSink scope(cap);
    const BadRay& c = GetParam();
    RaycastHit hit;
    // A made-up distance, so that the zero checked below can only come from the raycast clearing
    // the hit, even for input it rejects.
    hit.distance = 99.0f;
    EXPECT_FALSE(physics().raycast(c.origin, c.direction, c.length, &hit));
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_TRUE(cap->containsText(c.warning)) << c.warning;
}

// The expected texts are matched as parts of the message, with the length printed to six decimals.
// A single NaN in the origin is enough for the ray to be refused.
INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsBadRays,
    ::testing::Values(BadRay{"ZeroLength", {0, 1, 0}, {0, 0, 1}, 0.0f, "a ray of length 0.000000 hits nothing"},
                      BadRay{"NegativeLength", {0, 1, 0}, {0, 0, 1}, -2.0f, "a ray of length -2.000000 hits nothing"},
                      BadRay{"ZeroDirection", {0, 1, 0}, {0, 0, 0}, 5.0f, "a non-zero direction"},
                      BadRay{"NotANumber", {NAN, 1, 0}, {0, 0, 1}, 5.0f, "a finite origin"}),
    [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
