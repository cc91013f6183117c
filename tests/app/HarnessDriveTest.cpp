// The harness's drive-to: the car driven through the throttle and steering
// axes to a target, stopping there, and the failures a script writer meets.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/Harness.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"

namespace {

// Each test parses a short script, hands it to a harness and alternates the harness's advance with
// one world step of a sixtieth of a second until the harness reports it is finished. The fixture
// owns the world, the log the harness reads and the failure messages of the last run. Tests that
// go through a table call SetUp again for each row, so that a drive begins from a newly loaded
// scene. Changes made to the car or the target mid-drive come just before the advance, so the
// harness meets them before physics moves on. The last test needs no world, since bad words are
// refused while the script is parsed.
constexpr double kFrame = 1.0 / 60.0;

struct DriveYard : ::testing::Test {
    // Declared before scope because members are initialised in order, and scope is built from this
    // pointer.
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope{log};
    engine::World world;
    std::vector<std::string> messages;

    void SetUp() override {
        world.assets().addRootFront(VELMORRA_TEST_FIXTURES);
        ASSERT_TRUE(world.loadSceneNow("DriveYard"));
    }

    // Runs the script as a headless run does; the number of failed expectations.
    int run(const std::string& text) {
        std::string error;
        auto script = app::Script::parse(text, "drive.vms", error);
        EXPECT_TRUE(script) << error;
        // EXPECT_TRUE records a failure but does not return, so this guard keeps the null script
        // from being dereferenced. The -1 matches neither 0 nor 1, the counts the tests ask for.
        if (!script) return -1;
        app::Harness harness(world, *log, std::move(*script));
        ::testing::internal::CaptureStderr();
        // The cap is 7200 frames, 120 seconds of game time, so a script that never finishes ends
        // the loop instead of hanging the test.
        for (int frame = 0; frame < 60 * 120 && !harness.finished(); ++frame) {
            harness.advance();
            // No step follows the advance that finishes the script, so callers see the world as it
            // stood when the drive ended.
            if (!harness.finished()) world.step(kFrame);
        }
        ::testing::internal::GetCapturedStderr();
        // Copied out because the harness is local and is gone once run returns.
        messages = harness.failureMessages();
        return harness.failures();
    }
    std::string failure() const { return messages.empty() ? "" : messages.front(); }
    engine::Object& car() { return *world.findByPath("Car"); }
    // Measured on the ground plane, leaving height out: an offset of (3, 10, 4) gives 5.
    float distanceTo(const char* path) {
        const glm::vec3 d = car().transform().position() - world.findByPath(path)->transform().position();
        return glm::length(glm::vec2(d.x, d.z));
    }
};

TEST_F(DriveYard, DrivesToATargetAndStopsThere) {
    struct Case {
        const char* target;
        float within;
    };
    for (const Case c : {Case{"Ahead", 3.0f}, Case{"Behind Left", 4.0f}}) {
        SetUp();
        SCOPED_TRACE(c.target);
        // The limit is written as a whole number, so the table must hold whole metres. A 3.5 would
        // reach the script as 3 while the distance check below still used 3.5.
        EXPECT_EQ(run(std::string("drive-to \"") + c.target + "\" within " + std::to_string(int(c.within)) + "\n"), 0)
            << failure();
        EXPECT_LE(distanceTo(c.target), c.within + 0.01f);
        // The bound is not zero, so a car still creeping at under 0.6 counts as standing.
        EXPECT_LT(glm::length(car().getComponent<engine::Rigidbody>()->velocity()), 0.6f) << "it stands";
        world.step(kFrame);  // what the harness set reaches the game at the next frame's input step
        EXPECT_EQ(world.input().axis("Vertical"), 0.0f) << "the pedals are let go";
        EXPECT_EQ(world.input().axis("Horizontal"), 0.0f);
    }
}

// After steer-with, the drive goes through that device alone: the keys W A S D, or a
// controller's left stick; the car still gets there and everything is let go.
TEST_F(DriveYard, DrivesWithTheKeysOrAControllerAlone) {
    struct Case {
        const char* device;
        // Also requires the other device to be idle, which is what proves the drive uses one
        // device alone.
        std::function<bool(engine::Input&)> pushing;  // the device in use, a second into the drive
        std::function<bool(engine::Input&)> letGo;
    };
    const Case cases[] = {
        {"keys", [](engine::Input& in) { return in.key("W") && in.axis("PadLeftY") == 0.0f; },
         [](engine::Input& in) { return !in.key("W") && !in.key("A") && !in.key("D") && !in.key("S"); }},
        {"pad", [](engine::Input& in) { return in.axis("PadLeftY") > 0.5f && !in.key("W"); },
         [](engine::Input& in) { return in.axis("PadLeftY") == 0.0f && in.axis("PadLeftX") == 0.0f; }},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.device);
        std::string error;
        auto script = app::Script::parse(std::string("steer-with ") + c.device + "\ndrive-to \"Behind Left\" within 4\n",
                                         "drive.vms", error);
        ASSERT_TRUE(script) << error;
        app::Harness harness(world, *log, std::move(*script));
        bool pushed = false;
        // The loop is written out here instead of using run, because the input has to be looked at
        // in the middle of the drive.
        for (int frame = 0; frame < 60 * 120 && !harness.finished(); ++frame) {
            harness.advance();
            if (harness.finished()) break;
            world.step(kFrame);
            // Read after the step, so the input the harness has just set has reached the game.
            // Should the drive end before this frame, pushed stays false and the test fails.
            if (frame == 60) pushed = c.pushing(world.input());
        }
        EXPECT_EQ(harness.failures(), 0) << (harness.failureMessages().empty() ? "" : harness.failureMessages().front());
        EXPECT_TRUE(pushed) << "driven with the " << c.device << " alone";
        EXPECT_LE(distanceTo("Behind Left"), 4.01f);
        // The harness lets go in its last advance, and this step carries that to the device
        // itself.
        world.step(kFrame);
        EXPECT_TRUE(c.letGo(world.input()));
        world.step(kFrame);  // the keys and the stick reach the named axes a frame later
        EXPECT_EQ(world.input().axis("Vertical"), 0.0f) << "the pedals are let go";
        EXPECT_EQ(world.input().axis("Horizontal"), 0.0f);
    }
}

TEST_F(DriveYard, StopsWhenTheGameFreezesTheCarOnTheWay) {
    // Frozen a second into the drive, as a destination marker would.
    auto* body = car().getComponent<engine::Rigidbody>();
    std::string error;
    auto script = app::Script::parse("drive-to Far timeout 30\n", "drive.vms", error);
    ASSERT_TRUE(script);
    app::Harness harness(world, *log, std::move(*script));
    // The limit at the end is on elapsed time, so it does not depend on what the clock reads here.
    const double start = world.time().unscaledTime();
    ::testing::internal::CaptureStderr();
    // Forty seconds is longer than the script's 30 second timeout, so a drive that misses the
    // freeze ends in a reported timeout before the loop runs out.
    for (int frame = 0; frame < 60 * 40 && !harness.finished(); ++frame) {
        // By frame 60 the world has been stepped 60 times, one second. The freeze comes before
        // advance, so the harness can notice it in the same frame.
        if (frame == 60) body->setConstraints(engine::RigidbodyConstraints::FreezeAll);
        harness.advance();
        if (!harness.finished()) world.step(kFrame);
    }
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(harness.finished());
    EXPECT_EQ(harness.failures(), 0);
    EXPECT_LT(world.time().unscaledTime() - start, 2.0) << "done when it was frozen, not at the timeout";
}

// A marker on the way stops the car and removes itself in the same step: the drive is over, not failed.
// Removed without the car stopped, the target is missing and the drive fails.
TEST_F(DriveYard, ATargetRemovedAsItStopsTheCarEndsTheDrive) {
    for (const bool freeze : {true, false}) {
        SetUp();
        SCOPED_TRACE(freeze ? "frozen" : "still free");
        // Fetched after SetUp, so the pointer belongs to the scene just loaded.
        auto* body = car().getComponent<engine::Rigidbody>();
        std::string error;
        auto script = app::Script::parse("drive-to Far timeout 30\n", "drive.vms", error);
        ASSERT_TRUE(script);
        app::Harness harness(world, *log, std::move(*script));
        ::testing::internal::CaptureStderr();
        for (int frame = 0; frame < 60 * 40 && !harness.finished(); ++frame) {
            // Both changes are made before a single advance, so the harness meets the missing
            // target and the frozen car together. The frozen car has to win, or the first pass
            // would report a missing target.
            if (frame == 60) {
                if (freeze) body->setConstraints(engine::RigidbodyConstraints::FreezeAll);
                world.destroy(*world.findByPath("Far"));
            }
            harness.advance();
            if (!harness.finished()) world.step(kFrame);
        }
        ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(harness.finished());
        EXPECT_EQ(harness.failures(), freeze ? 0 : 1);
        if (!freeze) {
            // Stops the test before front() is called on an empty vector.
            ASSERT_FALSE(harness.failureMessages().empty());
            EXPECT_NE(harness.failureMessages().front().find("expected an object at that path, found none"), std::string::npos);
        }
    }
}

// A drive cutscene takes the car away as it drives in (its double stands in): the drive is over, not failed.
TEST_F(DriveYard, ACarTakenAwayOnTheWayEndsTheDrive) {
    std::string error;
    auto script = app::Script::parse("drive-to Far timeout 30\n", "drive.vms", error);
    ASSERT_TRUE(script);
    app::Harness harness(world, *log, std::move(*script));
    ::testing::internal::CaptureStderr();
    for (int frame = 0; frame < 60 * 40 && !harness.finished(); ++frame) {
        // The car keeps its place in the scene but is no longer active, and the harness must take
        // that as the end of the drive and not as a lost car.
        if (frame == 60) car().setActive(false);
        harness.advance();
        if (!harness.finished()) world.step(kFrame);
    }
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(harness.finished());
    EXPECT_EQ(harness.failures(), 0);
    // Read against zero with no start time, which works because the fixture's world is new and
    // SetUp has run only once.
    EXPECT_LT(world.time().unscaledTime(), 2.0) << "done when the car went, not at the timeout";
}

TEST_F(DriveYard, SaysWhatWentWrong) {
    struct Case {
        const char* name;
        const char* script;
        const char* message;
    };
    // Messages are matched in part, since the distance after "found it" depends on how far the car
    // got. The first script gives no distance, so the 3.00 m in its message is the default limit.
    const Case cases[] = {
        {"out of time", "drive-to Far timeout 2\n", "expected the car within 3.00 m of it within 2.00 s, found it"},
        {"no such target", "drive-to Nowhere\n", "drive-to Nowhere: expected an object at that path, found none"},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.script), 1);
        EXPECT_NE(failure().find(c.message), std::string::npos) << failure();
    }
    SetUp();
    car().setActive(false);
    // With Car inactive, ParkedCar is the one the harness finds, and its frozen body must be
    // refused at the start. A freeze in the middle of a drive ends it without a failure instead.
    world.findByPath("ParkedCar")->setActive(true);
    EXPECT_EQ(run("drive-to Ahead\n"), 1);
    EXPECT_NE(failure().find("expected a car free to drive, found it frozen"), std::string::npos) << failure();
    // Now both cars are inactive, so the search by tag comes back empty and a different message is
    // due.
    world.findByPath("ParkedCar")->setActive(false);
    EXPECT_EQ(run("drive-to Ahead\n"), 1);
    EXPECT_NE(failure().find("expected an active object tagged \"PlayerCar\", found none"), std::string::npos) << failure();
}

TEST(DriveTo, ItsWordsAreCheckedWhenTheScriptIsRead) {
    struct Case {
        const char* line;
        const char* error;
    };
    // The expected texts are fragments, so a bad option value only has to name the option at
    // fault, while a wrong form must show the usage.
    for (const Case c : {Case{"drive-to\n", "usage: drive-to PATH"}, Case{"drive-to Ahead within -2\n", "within"},
                         Case{"drive-to Ahead timeout soon\n", "timeout"},
                         Case{"steer-with mouse\n", "usage: steer-with keys|pad|stick"},
                         Case{"steer-with\n", "usage: steer-with keys|pad|stick"},
                         Case{"steer-with keys pad\n", "usage: steer-with keys|pad|stick"}}) {
        std::string error;
        EXPECT_FALSE(app::Script::parse(c.line, "drive.vms", error)) << c.line;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
