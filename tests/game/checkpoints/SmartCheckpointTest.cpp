// The smart checkpoint on small fixture scenes of its own.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/checkpoints/Smart_Checkpoint.h"
#include "game/core/GameManager.h"

namespace {

// Loads a small fixture scene, lets the player touch its markers and checks both the objects and
// the errors captured in the log. CheckpointWorld ties the log, the world and the global level
// controller to the life of one test. One bad marker must cost one error and leave the rest of the
// scene playable.
constexpr double kFrame = 1.0 / 60.0;

struct CheckpointWorld {
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope{log};
    engine::World world;

    explicit CheckpointWorld(const char* scene) {
        // The fixture root goes in front before the load, so the scene name is looked up there
        // first.
        world.assets().addRootFront(std::string(VELMORRA_TEST_FIXTURES) + "/checkpoints");
        EXPECT_TRUE(world.loadSceneNow(scene));
    }
    // Instance outlives a test, so it is cleared here; the body runs before the members are
    // destroyed, while the world still exists.
    ~CheckpointWorld() { game::GameManager::Instance.reset(); }

    void seconds(double s) {
        for (int i = 0, n = static_cast<int>(s * 60.0 + 0.5); i < n; ++i) world.step(kFrame);
    }
    engine::Object& at(const char* path) {
        engine::Object* o = world.findByPath(path);
        EXPECT_TRUE(o) << path;
        return *o;
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& r : log->records())
            if (r.level == engine::LogLevel::Error) out.push_back(r.message);
        return out;
    }
};

TEST(SmartCheckpoint, AStopObjectWithoutAnAnimatorIsOneClearErrorAndTheLevelGoesOn) {
    CheckpointWorld w("MisauthoredCheckpoint");
    w.seconds(0.5);
    const auto errors = w.errors();
    // An ASSERT, because the next line reads errors[0] and must not run on an empty list.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "MissingReference: field \"holdwalkstop_obj\" (\"Friend\") has no Animator "
                         "(Smart_Checkpoint.onTriggerEnter on \"Broken marker\")");
    EXPECT_FALSE(w.at("Next marker").activeSelf()) << "the broken task stopped where it failed";

    // The player walks on to the next marker, which works.
    w.at("Player").transform().setPosition({20, 0.01f, 0});
    w.seconds(0.5);
    EXPECT_TRUE(w.at("After the good marker").activeSelf());
    EXPECT_EQ(w.world.findByPath("Good marker"), nullptr) << "passed on and destroyed";
    EXPECT_TRUE(w.at("Player/Model").getComponent<engine::Animator>()->getBool("holdwalk"));
    // Still the one error from the first marker: the second task added none.
    EXPECT_EQ(w.errors().size(), 1u);
}

}  // namespace
