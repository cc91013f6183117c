// Loading scenes by name: at the end of the frame, asynchronously, and what survives.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "support/TestComponents.h"

using namespace testing_support;
using engine::Object;
using engine::World;

namespace {

constexpr double kFrame = 1.0 / 60.0;
// The fixture directory is a macro supplied by the build. Each test adds the subfolders it needs
// as asset roots.
const std::string kFixtures = VELMORRA_TEST_FIXTURES;

TEST(SceneManager, LoadHappensAtTheEndOfTheFrameAndKeepsSurvivors) {
    World world;
    world.assets().addRootFront(kFixtures + "/core");
    // This form swaps the scene inside the call, so "Player" can be looked up without a frame in
    // between. The test stops here on failure, since the rest depends on that scene.
    ASSERT_TRUE(world.loadSceneNow("CoreBasic"));
    Object& keeper = world.createObject("Keeper");
    keeper.addComponent<Recorder>().label = "keeper";
    world.keepAcrossLoads(keeper);
    // Held as a handle, not a plain reference, because the load destroys the player and the test
    // then asks whether it is gone.
    engine::ObjectRef player = world.find("Player");
    world.step(kFrame);
    // Cleared after a full frame in the old scene, so the entries checked below come from the load
    // and the frame it ends.
    clearJournal();

    // True means only that the request was accepted. The old scene stays whole until the step
    // below has run its frame.
    ASSERT_TRUE(world.loadScene("CoreNext"));
    EXPECT_EQ(world.sceneName(), "CoreBasic") << "nothing changes before the frame ends";
    EXPECT_TRUE(player);
    world.step(kFrame);
    EXPECT_EQ(world.sceneName(), "CoreNext");
    EXPECT_FALSE(player);
    EXPECT_TRUE(world.find("Keeper"));
    EXPECT_TRUE(world.find("NextRoot"));
    // The old scene's recorders were disabled and destroyed; the keeper was not.
    EXPECT_NE(std::find(journal().begin(), journal().end(), "player:destroy"), journal().end());
    // Equality with end() means the entry is absent, the opposite of the checks on either side.
    EXPECT_EQ(std::find(journal().begin(), journal().end(), "keeper:destroy"), journal().end());
    EXPECT_NE(std::find(journal().begin(), journal().end(), "next:create"), journal().end());
}

TEST(SceneManager, RefusesNamesThatAreNotPlainIdentifiers) {
    auto capture = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(capture);
    World world;
    world.assets().addRootFront(kFixtures + "/core");
    // Only the last name is well formed. It passes the check on form and fails because no such
    // scene exists, which is why two different messages are expected below.
    for (const char* name : {"", "../CoreBasic", "parts/core_part", "Core Basic", "/etc/passwd", "CoreBasic.json",
                             "1Scene", "NoSuchScene"}) {
        EXPECT_FALSE(world.loadScene(name)) << name;
        // A refused asynchronous load gives a null operation, not one marked as failed, so callers
        // must test the pointer before using it.
        EXPECT_EQ(world.loadSceneAsync(name), nullptr) << name;
    }
    EXPECT_TRUE(capture->containsText("is not a plain scene name"));
    EXPECT_TRUE(capture->containsText("there is no scene \"NoSuchScene\""));
    // Earlier refusals leave nothing behind that blocks a valid request.
    EXPECT_TRUE(world.loadScene("CoreBasic"));
}

TEST(SceneManager, AsyncLoadReportsProgressOverSeveralFrames) {
    World world;
    world.assets().addRootFront(kFixtures + "/core");
    ASSERT_TRUE(world.loadSceneNow("CoreNext"));
    auto op = world.loadSceneAsync("CoreBasic");
    ASSERT_TRUE(op);
    std::vector<float> progress;
    // The limit of ten frames turns a load that never finishes into a failed assert instead of an
    // endless loop.
    for (int i = 0; i < 10 && !op->isDone(); ++i) {
        // Sampled before each step, so the first value is the untouched 0 and the final 1 never
        // enters the list; it is checked separately.
        progress.push_back(op->progress());
        world.step(kFrame);
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_GE(progress.size(), 3u) << "the load spans several frames";
    // Sorted allows equal neighbours, so progress may pause for a frame but may not fall back.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ(progress.front(), 0.0f);
    EXPECT_EQ(world.sceneName(), "CoreBasic");
    EXPECT_TRUE(world.find("Player"));
    EXPECT_FALSE(world.find("NextRoot"));
}

TEST(SceneManager, ABrokenSceneLeavesTheLoadedOneInPlace) {
    auto capture = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(capture);
    World world;
    world.assets().addRootFront(kFixtures + "/core");
    world.assets().addRootFront(kFixtures + "/broken");
    ASSERT_TRUE(world.loadSceneNow("CoreNext"));
    // The request is accepted even though the scene cannot be built. The failure shows only when
    // the load runs at the end of the frame, and it must come before the old scene is given up.
    ASSERT_TRUE(world.loadScene("UnknownType"));
    world.step(kFrame);
    EXPECT_EQ(world.sceneName(), "CoreNext");
    EXPECT_TRUE(world.find("NextRoot"));
    EXPECT_TRUE(capture->containsText("scene \"UnknownType\" not loaded"));
}

TEST(Transform, WorldSpaceFollowsTheParents) {
    World world;
    Object& parent = world.createObject("Parent");
    Object& child = world.createObject("Child", &parent);
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    child.transform().setLocalPosition({0, 0, 1});
    const glm::vec3 p = child.transform().position();
    // The child's offset (0, 0, 1) is scaled by 2 to (0, 0, 2), turned by 90 degrees about y to
    // (2, 0, 0), and moved by the parent's position to (12, 0, 0).
    EXPECT_NEAR(p.x, 12.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    EXPECT_NEAR(child.transform().forward().x, 1.0f, 1e-5f);

    // Reparenting keeps the world pose by default.
    child.transform().setParent(nullptr);
    EXPECT_NEAR(child.transform().position().x, 12.0f, 1e-5f);
    // The local scale was 1 under a parent of scale 2. With no parent left, it has to become 2
    // itself for the world size to stay the same.
    EXPECT_NEAR(child.transform().localScale().x, 2.0f, 1e-5f);
    // The child is now a root, so its path is its bare name without "Parent" in front.
    EXPECT_EQ(world.findByPath("Child"), &child);

    // A parent cannot go under its own child.
    child.transform().setParent(&parent.transform());
    // The request is ignored without an exception, and the parent stays a root. Accepting it would
    // close a loop that no walk up the parents could leave.
    parent.transform().setParent(&child.transform());
    EXPECT_EQ(parent.transform().parent(), nullptr);

    // Look-at turns forward onto the target; euler angles round-trip.
    Object& looker = world.createObject("Looker");
    looker.transform().lookAt({0, 0, -5});
    EXPECT_NEAR(looker.transform().forward().z, -1.0f, 1e-5f);
    // The angles come back in the 0 to 360 range, so 270 and 350 must not return as -90 and -10.
    // The x angles stay below 90 degrees, where more than one triple can describe the same
    // rotation.
    for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(0, 270, 0), glm::vec3(80, 10, 350)}) {
        engine::Transform& t = looker.transform();
        t.setEulerAngles(e);
        const glm::vec3 back = t.eulerAngles();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], e[i], 1e-3f) << i;
    }
}

TEST(Input, ButtonsReportDownHeldAndUpOnTheRightFrames) {
    World world;
    // The test keeps its own pointer to the source and changes it between frames. The world picks
    // the changes up when it steps.
    auto source = std::make_shared<engine::ScriptedInput>();
    world.addInputSource(source);
    auto& in = world.input();
    source->setButton("Sprint", true);
    source->setAxis("Horizontal", 2.0f);
    world.step(kFrame);
    EXPECT_TRUE(in.buttonDown("Sprint"));
    EXPECT_TRUE(in.button("Sprint"));
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 1.0f) << "axes are clamped";
    // Nothing changed in the source, so the button still counts as held, but its down edge lasted
    // just the one frame.
    world.step(kFrame);
    EXPECT_FALSE(in.buttonDown("Sprint"));
    EXPECT_TRUE(in.button("Sprint"));
    // A release and a key press fall in the same frame, and each has to report its own edge.
    source->setButton("Sprint", false);
    source->setKey("Back", true);
    world.step(kFrame);
    EXPECT_TRUE(in.buttonUp("Sprint"));
    EXPECT_FALSE(in.button("Sprint"));
    EXPECT_TRUE(in.keyDown("Back"));
    world.step(kFrame);
    EXPECT_FALSE(in.buttonUp("Sprint"));
    EXPECT_FALSE(in.keyDown("Back"));
    EXPECT_TRUE(in.key("Back"));
    // A name the source never set reads as not pressed.
    EXPECT_FALSE(in.button("Jump"));
}

TEST(Input, TouchesMoveThroughTheirPhases) {
    World world;
    auto source = std::make_shared<engine::ScriptedInput>();
    world.addInputSource(source);
    source->beginTouch(3, {100, 200});
    world.step(kFrame);
    // Asserted so that the indexing below has an element to read.
    ASSERT_EQ(world.input().touches().size(), 1u);
    EXPECT_EQ(world.input().touches()[0].phase, engine::TouchPhase::Began);
    // The same touch without a new position goes from Began to Stationary, not to Moved.
    world.step(kFrame);
    EXPECT_EQ(world.input().touches()[0].phase, engine::TouchPhase::Stationary);
    source->moveTouch(3, {110, 200});
    world.step(kFrame);
    EXPECT_EQ(world.input().touches()[0].phase, engine::TouchPhase::Moved);
    // The delta is measured from the previous position: (110, 200) - (100, 200) = (10, 0).
    EXPECT_EQ(world.input().touches()[0].deltaPosition, glm::vec2(10, 0));
    // An ended touch stays listed for one frame with phase Ended, so that code can react to it,
    // and is gone from the next.
    source->endTouch(3, {110, 200});
    world.step(kFrame);
    EXPECT_EQ(world.input().touches()[0].phase, engine::TouchPhase::Ended);
    world.step(kFrame);
    EXPECT_TRUE(world.input().touches().empty());
}

}  // namespace
