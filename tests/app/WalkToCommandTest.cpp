// The harness's walk-to and expect-near commands: the player steered by the
// stick relative to the view, the stopping distance, the time limit and the
// failure messages.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/Harness.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsProbe.h"  // tests/engine/physics

using namespace physics_test;
using engine::Object;
using engine::World;

namespace {

// Walks like the game's player: the stick moves her relative to her own facing.
class StickWalker : public engine::Component {
public:
    float speed = 3.0f;
    void onUpdate() override {
        const engine::Input& in = world().input();
        const float dt = world().time().deltaTime();
        const glm::vec3 stick(in.axis("Horizontal"), 0.0f, in.axis("Vertical"));
        // The stick is turned by her own rotation: facing yaw 90, pushing forward moves her along
        // x. The object needs a CharacterMover, since the result is used unchecked. The small
        // downward part is not scaled by time and presses her to the floor each frame.
        getComponent<engine::CharacterMover>()->move(transform().rotation() * stick * speed * dt +
                                                     glm::vec3(0, -0.05f, 0));
    }
};

// What is left of a run once its harness is gone. A script that did not parse, or ran out of
// frames, can show no failures but is not finished, so a test of success has to look at both.
struct RunResult {
    int failures = 0;
    bool finished = false;
    std::string errors;
};

RunResult runScript(World& world, const std::string& text, int maxFrames = 3000) {
    auto log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(log);
    std::string error;
    auto script = app::Script::parse(text, "walk.vms", error);
    // An expectation and an early return, because gtest's ASSERT macros do not compile in a
    // function that returns a value. Returning before the capture below starts also means it is
    // not left open.
    EXPECT_TRUE(script) << error;
    RunResult result;
    if (!script) return result;
    testing::internal::CaptureStderr();
    app::Harness harness(world, *log, std::move(*script));
    // A cap, so that a command that does not end cannot hang the test. The frames allowed have to
    // cover more time than the script's longest timeout; otherwise the loop stops first, without
    // the failure message the timeout would give.
    for (int frame = 0; frame < maxFrames; ++frame) {
        harness.advance();
        if (harness.finished()) break;
        world.step(kFrame);
    }
    result.errors = testing::internal::GetCapturedStderr();
    result.failures = harness.failures();
    result.finished = harness.finished();
    return result;
}

// One walk to try. The name becomes part of the test's name, where gtest accepts letters, digits
// and underscores, and addView may be empty when the scene has no camera.
struct WalkCase {
    const char* name;
    float playerYaw;                          // degrees
    std::function<void(World&)> addView;      // a camera or nothing
    glm::vec3 target;
};

class WalkTo : public ::testing::TestWithParam<WalkCase> {};

TEST_P(WalkTo, BringsThePlayerWithinTheStoppingDistanceThroughTheStick) {
    World world;
    makeFloor(world);
    Object& player = makeWalker(world, "Player", {0, 0.01f, 0});
    player.transform().setRotation(engine::Transform::eulerToQuat({0, GetParam().playerYaw, 0}));
    player.addComponent<StickWalker>();
    Object& goal = world.createObject("Goal");
    goal.transform().setPosition(GetParam().target);
    if (GetParam().addView) GetParam().addView(world);

    const RunResult r = runScript(world, "walk-to Goal within 0.4 timeout 20\n");
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.failures, 0) << r.errors;
    const glm::vec3 p = player.transform().position();
    // Measured on the floor, leaving height out. The 0.05 above the script's 0.4 is slack for the
    // stop: at 3 metres a second she covers that much in a sixtieth of a second.
    EXPECT_LE(glm::length(glm::vec2(p.x - GetParam().target.x, p.z - GetParam().target.z)), 0.45f);
    // Steps the world on after the script has ended, so that the letting go has reached the input
    // before the axes are read. They must then be exactly zero, not merely small.
    world.step(kFrame);
    world.step(kFrame);
    EXPECT_EQ(world.input().axis("Horizontal"), 0.0f) << "the stick is let go";
    EXPECT_EQ(world.input().axis("Vertical"), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Harness, WalkTo,
    ::testing::Values(WalkCase{"WorldAxes", 0.0f, nullptr, {4, 0, 6}},
                      WalkCase{"BehindTheStart", 0.0f, nullptr, {-3, 0, -5}},
                      WalkCase{"TaggedCameraLookingAlongX", 90.0f,
                               [](World& w) {
                                   Object& cam = w.createObject("Camera");
                                   cam.setTag("MainCamera");
                                   cam.transform().setPosition({-4, 3, 0});
                                   // Looking along x, with the goal at (6, 0, -3), the way there
                                   // is 6 ahead and 3 to the right, though in world axes it is
                                   // mostly x. A push worked out in world axes would send her
                                   // elsewhere. The camera is also tilted by 20 degrees, so its
                                   // forward direction is not level.
                                   cam.transform().setRotation(engine::Transform::eulerToQuat({20, 90, 0}));
                               },
                               {6, 0, -3}}),
    [](const auto& tp) { return std::string(tp.param.name); });

// After steer-with, the walk goes through that device: the keys W A S D (held while the push that
// way is past a third) or a controller's left stick; she still gets there and all is let go.
TEST(WalkTo, WalksWithTheKeysOrAControllerAlone) {
    // The goal lies in direction (0.55, 0.83) from the start. With keys both parts are past a
    // third, so D and W are held together and she walks a diagonal that has to be corrected on the
    // way. A controller's stick can point straight at it.
    for (const char* device : {"keys", "pad"}) {
        SCOPED_TRACE(device);
        World world;
        makeFloor(world);
        Object& player = makeWalker(world, "Player", {0, 0.01f, 0});
        player.addComponent<StickWalker>();
        world.createObject("Goal").transform().setPosition({4, 0, 6});
        const RunResult r = runScript(world, std::string("steer-with ") + device + "\nwalk-to Goal within 0.6 timeout 20\n");
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.failures, 0) << r.errors;
        const glm::vec3 p = player.transform().position();
        EXPECT_LE(glm::length(glm::vec2(p.x - 4, p.z - 6)), 0.65f);
        world.step(kFrame);
        world.step(kFrame);
        // Keys and pad axes are checked for both devices, so a walk that pushed the wrong device
        // and left it held would be caught too.
        for (const char* key : {"W", "A", "S", "D"}) EXPECT_FALSE(world.input().key(key)) << key << " let go";
        EXPECT_EQ(world.input().axis("PadLeftX"), 0.0f);
        EXPECT_EQ(world.input().axis("PadLeftY"), 0.0f);
        EXPECT_EQ(world.input().axis("Vertical"), 0.0f);
    }
}

// Removes its object once the player comes within a metre, as a walk-in marker does.
class WalkInMarker : public engine::Component {
public:
    void onUpdate() override {
        const Object* player = world().findWithTag("Player");
        // The marker destroys its own object from within its update, so from the next look-up on
        // the walk's target may be gone. The player is looked up anew each time and may be
        // missing.
        if (player && glm::length(player->transform().position() - transform().position()) < 1.0f) world().destroy(object());
    }
};

TEST(WalkTo, AMarkerThatRemovesItselfAsSheArrivesEndsTheWalk) {
    World world;
    makeFloor(world);
    makeWalker(world, "Player", {0, 0.01f, 0}).addComponent<StickWalker>();
    Object& goal = world.createObject("Goal");
    goal.transform().setPosition({0, 0, 5});
    goal.addComponent<WalkInMarker>();
    // The walk asks for 0.3 but the marker goes at 1 metre, so she cannot reach the distance asked
    // for while the goal exists. Its disappearance has to end the walk as a success, and
    // expect-gone then confirms why it ended.
    const RunResult r = runScript(world, "walk-to Goal within 0.3 timeout 10\nexpect-gone Goal\n");
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.failures, 0) << r.errors;
}

// A scene, a script that must fail in it, and a part of the expected message. It is matched as a
// fragment, so text that varies, such as the last digits of a distance, can be left out.
struct FailCase {
    const char* name;
    std::function<void(World&)> scene;
    const char* script;
    const char* message;
};

class WalkToFails : public ::testing::TestWithParam<FailCase> {};

TEST_P(WalkToFails, WithAClearMessage) {
    World world;
    makeFloor(world);
    GetParam().scene(world);
    const RunResult r = runScript(world, GetParam().script);
    // Exactly one: a failing command must be reported, and not again on each later frame.
    EXPECT_EQ(r.failures, 1);
    EXPECT_NE(r.errors.find(GetParam().message), std::string::npos) << r.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Harness, WalkToFails,
    ::testing::Values(
        FailCase{"NoPlayer", [](World& w) { w.createObject("Goal"); }, "walk-to Goal\n",
                 "walk.vms:1: walk-to Goal: expected an active object tagged \"Player\", found none"},
        FailCase{"NoTarget",
                 [](World& w) { makeWalker(w, "Player", {0, 0.01f, 0}).addComponent<StickWalker>(); },
                 "walk-to Nowhere/Goal\n", "walk-to Nowhere/Goal: expected an object at that path, found none"},
        FailCase{"WalledIn",
                 [](World& w) {
                     makeWalker(w, "Player", {0, 0.01f, 0}).addComponent<StickWalker>();
                     // The wall stands at z 2, between her and the goal at z 6. In the 3 seconds
                     // allowed she could walk 9 metres in the open, so it is the wall and not the
                     // time that stops her; being 4.6 from the goal puts her at about z 1.4.
                     makeBox(w, "Wall", {0, 1, 2}, {20, 2, 0.5f});
                     w.createObject("Goal").transform().setPosition({0, 0, 6});
                 },
                 "walk-to Goal within 0.5 timeout 3\n",
                 "walk-to Goal: expected the player within 0.50 m of it within 3.00 s, found her 4.6"},
        FailCase{"TooFarApart",
                 [](World& w) {
                     w.createObject("A");
                     // The offsets 3 and 4 make a distance of 5, just over the 4.5 allowed.
                     w.createObject("B").transform().setPosition({3, 0, 4});
                 },
                 "expect-near A B 4.5\n", "expected \"A\" within 4.5 m of \"B\", found it 5.00 m away"}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(WalkToScript, RefusesBadArguments) {
    // These are refused while the script is parsed, before there is a world to run it in, so a
    // mistake in a late line is found without playing up to it.
    const std::pair<const char*, const char*> bad[] = {
        {"walk-to\n", "usage: walk-to PATH [within METRES] [timeout SECONDS]"},
        {"walk-to Goal within -1\n", "the distance after \"within\" must be a positive number"},
        {"walk-to Goal timeout soon\n", "the time after \"timeout\" must be a positive number"},
        {"expect-near A B\n", "usage: expect-near PATH PATH METRES"},
    };
    for (auto& [text, message] : bad) {
        std::string error;
        EXPECT_FALSE(app::Script::parse(text, "walk.vms", error));
        EXPECT_NE(error.find(message), std::string::npos) << text << " gave: " << error;
    }
    std::string error;
    // The path holds a space and a number without quotes, so it has to run up to the word "within"
    // and not end at the first space.
    auto ok = app::Script::parse("walk-to Level 3/Marker within 2 timeout 9\n", "walk.vms", error);
    ASSERT_TRUE(ok) << error;
}

}  // namespace
