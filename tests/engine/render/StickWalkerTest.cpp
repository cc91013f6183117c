// The playground's walking controller: the stick moves the walker relative
// to the view, sprint runs, and she turns to face where she walks.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/kits/StickWalker.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/scene3d/Camera.h"

namespace {

struct WalkCase {
    const char* name;
    float cameraYaw;
    glm::vec2 stick;
    bool sprint;
    glm::vec3 direction;  // expected world direction of travel
    float speed;
};

TEST(StickWalker, MovesRelativeToTheViewAtWalkingOrRunningSpeed) {
    const std::vector<WalkCase> cases = {
        {"forward, camera along +Z", 0, {0, 1}, false, {0, 0, 1}, 3.0f},
        {"forward, camera along +X", 90, {0, 1}, false, {1, 0, 0}, 3.0f},
        {"right, camera along +X", 90, {1, 0}, false, {0, 0, -1}, 3.0f},
        {"back and running", 0, {0, -1}, true, {0, 0, -1}, 6.5f},
        {"half stick", 0, {0.5f, 0}, false, {1, 0, 0}, 1.5f},
    };
    for (const auto& c : cases) {
        engine::World world;
        auto input = std::make_shared<engine::ScriptedInput>();
        world.addInputSource(input);
        engine::Object& cam = world.createObject("Camera");
        cam.transform().setRotation(engine::Transform::eulerToQuat({0, c.cameraYaw, 0}));
        cam.addComponent<engine::Camera>();
        engine::Object& walker = world.createObject("Walker");
        walker.addComponent<engine::StickWalker>();
        input->setAxis("Horizontal", c.stick.x);
        input->setAxis("Vertical", c.stick.y);
        input->setButton("Sprint", c.sprint);
        world.step(1.0 / 60.0);  // the input arrives
        const glm::vec3 start = walker.transform().position();
        for (int i = 0; i < 60; ++i) world.step(1.0 / 60.0);
        const glm::vec3 moved = walker.transform().position() - start;
        EXPECT_NEAR(glm::length(moved), c.speed, 0.05f) << c.name;
        EXPECT_GT(glm::dot(glm::normalize(moved), c.direction), 0.999f) << c.name;
        EXPECT_GT(glm::dot(walker.transform().forward(), c.direction), 0.99f) << c.name << ": faces where she walks";
    }
}

TEST(StickWalker, AStickAtRestLeavesHerWhereSheStands) {
    engine::World world;
    engine::Object& walker = world.createObject("Walker");
    walker.transform().setPosition({1, 0, 2});
    walker.addComponent<engine::StickWalker>();
    for (int i = 0; i < 30; ++i) world.step(1.0 / 60.0);
    EXPECT_EQ(walker.transform().position(), glm::vec3(1, 0, 2));
    EXPECT_EQ(walker.getComponent<engine::StickWalker>()->lastSpeed(), 0.0f);
}

// With the stick held still she keeps what she worked out last frame; a view
// that turns, or someone turning her away, is still followed at once.
TEST(StickWalker, FollowsAViewThatTurnsAndTurnsBackWhenTurnedAway) {
    engine::World world;
    auto input = std::make_shared<engine::ScriptedInput>();
    world.addInputSource(input);
    engine::Object& cam = world.createObject("Camera");
    cam.addComponent<engine::Camera>();
    engine::Object& walker = world.createObject("Walker");
    walker.addComponent<engine::StickWalker>();
    input->setAxis("Vertical", 1.0f);
    auto walkFor = [&](int frames) {
        const glm::vec3 start = walker.transform().position();
        for (int i = 0; i < frames; ++i) world.step(1.0 / 60.0);
        return glm::normalize(walker.transform().position() - start);
    };
    EXPECT_GT(glm::dot(walkFor(30), glm::vec3(0, 0, 1)), 0.999f);

    cam.transform().setRotation(engine::Transform::eulerToQuat({0, 90, 0}));
    EXPECT_GT(glm::dot(walkFor(30), glm::vec3(1, 0, 0)), 0.999f) << "forward is the view's new forward";
    EXPECT_GT(glm::dot(walker.transform().forward(), glm::vec3(1, 0, 0)), 0.999f);

    // Turned round by someone else, she turns back at her turning speed (9 degrees a frame).
    walker.transform().setRotation(engine::Transform::eulerToQuat({0, 270, 0}));
    world.step(1.0 / 60.0);
    EXPECT_NEAR(glm::dot(walker.transform().forward(), glm::vec3(1, 0, 0)), std::cos(glm::radians(171.0f)), 1e-3f);
    for (int i = 0; i < 20; ++i) world.step(1.0 / 60.0);
    EXPECT_GT(glm::dot(walker.transform().forward(), glm::vec3(1, 0, 0)), 0.999f);
}

// She reads her input by ids and keeps what she found on her object; both
// follow changes made after she started.
TEST(StickWalker, FollowsARenamedAxisAndAMoverAddedLater) {
    engine::World world;
    auto input = std::make_shared<engine::ScriptedInput>();
    world.addInputSource(input);
    engine::Object& floor = world.createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<engine::BoxCollider>().Size = {50, 1, 50};
    engine::Object& walker = world.createObject("Walker");
    walker.transform().setPosition({0, 1.5f, 0});
    auto& stick = walker.addComponent<engine::StickWalker>();
    input->setAxis("Vertical", 1.0f);
    input->setAxis("PadVertical", 0.0f);
    for (int i = 0; i < 30; ++i) world.step(1.0 / 60.0);
    EXPECT_GT(walker.transform().position().z, 1.0f) << "walks on the stick";
    EXPECT_FLOAT_EQ(walker.transform().position().y, 1.5f) << "without a mover she does not fall";

    // Another axis name after she started: the old axis no longer moves her.
    stick.VerticalAxis = "PadVertical";
    world.step(1.0 / 60.0);
    const float stopped = walker.transform().position().z;
    for (int i = 0; i < 10; ++i) world.step(1.0 / 60.0);
    EXPECT_FLOAT_EQ(walker.transform().position().z, stopped);
    input->setAxis("PadVertical", 1.0f);
    world.step(1.0 / 60.0);

    // A mover added now is found and used: gravity takes her down onto the floor.
    walker.addComponent<engine::CharacterMover>();
    for (int i = 0; i < 120; ++i) world.step(1.0 / 60.0);
    EXPECT_GT(walker.transform().position().z, stopped + 1.0f);
    EXPECT_LT(walker.transform().position().y, 1.3f) << "fell onto the floor through the mover";
    EXPECT_TRUE(walker.getComponent<engine::CharacterMover>()->isGrounded());
}

}  // namespace
