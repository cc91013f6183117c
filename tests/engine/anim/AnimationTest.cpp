// Clip-list animation: clips by name, outright plays and cross-fades, a
// speed per clip that sticks, clips that end by themselves, unknown names.

#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/assets/AssetRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace {

using engine::Animation;
using engine::World;

// Exercises the Animation component through a World: a call starts, fades or slows clips, world
// steps move them on, and the checks read each clip's weight, time and playing state. The ClipList
// fixture starts every test one frame after attaching the object, with walk as its default clip
// and a log sink in place to count warnings.
const std::string kFixtures = std::string(VELMORRA_TEST_FIXTURES) + "/present";
constexpr double kFrame = 1.0 / 60;

// Rounds to whole frames, so 0.25 seconds is 15 steps; plain truncation could drop one when the
// division lands just below a whole number.
void run(World& world, double seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) world.step(kFrame);
}

class ClipList : public ::testing::Test {
protected:
    void SetUp() override {
        world.assets().addRootFront(kFixtures);
        // Built detached so the clips are in place before the first activation plays the default.
        auto& o = world.createDetachedObject("Scorpion");
        anim = &o.addComponent<Animation>();
        anim->Clips = {{"hero/idle"}, {"hero/walk"}, {"hero/wave"}};
        anim->Clip = {"hero/walk"};
        world.attach(o, nullptr);
        world.step(kFrame);
    }
    // The sink and its scope are declared before world, so they exist when it is built and outlast
    // it when members are destroyed in reverse order.
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope{log};
    World world;
    Animation* anim = nullptr;
};

TEST_F(ClipList, PlaysItsDefaultClipWhenItAppears) {
    // The default clip comes first and is not listed again, although Clips holds it too; the names
    // are the last part of the asset path.
    EXPECT_EQ(anim->clipNames(), (std::vector<std::string>{"walk", "idle", "wave"}));
    EXPECT_TRUE(anim->isPlaying("walk"));
    EXPECT_FALSE(anim->isPlaying("idle"));
    EXPECT_EQ(anim->currentClip(), "walk");
}

TEST_F(ClipList, CrossFadeMovesTheWeightOverAndStopsTheOldClip) {
    anim->crossFade("idle", 0.5f);
    run(world, 0.25);
    // This is 15 of the fade's 30 frames. One frame moves the weight by about 0.033, more than the
    // tolerance, so a fade that starts a frame late fails.
    EXPECT_NEAR(anim->state("idle")->weight, 0.5f, 0.02f);
    EXPECT_NEAR(anim->state("walk")->weight, 0.5f, 0.02f);
    EXPECT_TRUE(anim->isPlaying("walk"));
    EXPECT_EQ(anim->currentClip(), "idle") << "the clip being faded in counts as current";
    run(world, 0.3);
    EXPECT_FLOAT_EQ(anim->state("idle")->weight, 1.0f);
    EXPECT_FALSE(anim->isPlaying("walk"));
    EXPECT_FLOAT_EQ(anim->state("walk")->time, 0.0f) << "a faded-out clip rewinds";
}

TEST_F(ClipList, PlayStopsTheOthersButKeepsItsOwnTime) {
    run(world, 0.3);
    const float walked = anim->state("walk")->time;
    ASSERT_GT(walked, 0.2f);
    EXPECT_TRUE(anim->play("walk"));
    // Playing a clip that is already running does not rewind it.
    EXPECT_FLOAT_EQ(anim->state("walk")->time, walked);
    EXPECT_TRUE(anim->play("idle"));
    EXPECT_FALSE(anim->isPlaying("walk"));
    EXPECT_FLOAT_EQ(anim->state("idle")->weight, 1.0f);
}

TEST_F(ClipList, AClipThatDoesNotLoopStopsAtItsEnd) {
    anim->play("wave");  // half a second long
    run(world, 0.4);
    EXPECT_TRUE(anim->isPlaying("wave"));
    run(world, 0.2);
    EXPECT_FALSE(anim->isPlaying("wave"));
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(anim->currentClip(), "");
}

TEST_F(ClipList, EachClipKeepsItsOwnSpeed) {
    anim->setSpeed("walk", 2.0f);
    anim->play("walk");
    const float t0 = anim->state("walk")->time;
    run(world, 0.25);
    EXPECT_NEAR(anim->state("walk")->time - t0, 0.5f, 1e-4);
    anim->play("idle");
    anim->play("walk");
    EXPECT_FLOAT_EQ(anim->speed("walk"), 2.0f) << "the speed outlives a stop";
    EXPECT_FLOAT_EQ(anim->speed("idle"), 1.0f);
    // A clip held at speed 0 (a death pose) stays where it is.
    anim->setSpeed("walk", 0.0f);
    const float held = anim->state("walk")->time;
    run(world, 0.5);
    EXPECT_FLOAT_EQ(anim->state("walk")->time, held);
    EXPECT_TRUE(anim->isPlaying("walk"));
}

TEST_F(ClipList, GameTimeStoppedFreezesIt) {
    anim->crossFade("idle", 0.5f);
    run(world, 0.1);
    const float weight = anim->state("idle")->weight;
    // If time still ran, the second of steps below would finish the half-second fade and stop
    // walk.
    world.time().setTimeScale(0);
    run(world, 1.0);
    EXPECT_EQ(anim->state("idle")->weight, weight);
    EXPECT_TRUE(anim->isPlaying("walk"));
}

TEST_F(ClipList, UnknownClipsAreWarnedAboutOnce) {
    // Four calls use the same unknown name, and just one warning may result. The loop over the
    // records counts the name in any message, so a second warning in other words would fail too.
    EXPECT_FALSE(anim->play("Scorpion_die"));
    anim->crossFade("Scorpion_die");
    anim->setSpeed("Scorpion_die", 0);
    EXPECT_EQ(anim->state("Scorpion_die"), nullptr);
    EXPECT_EQ(log->count("Animation on \"Scorpion\": playing: no clip \"Scorpion_die\""), 1u);
    std::size_t mentions = 0;
    for (const auto& r : log->records()) mentions += r.message.find("Scorpion_die") != std::string::npos;
    EXPECT_EQ(mentions, 1u);
    EXPECT_TRUE(anim->isPlaying("walk")) << "nothing else changed";
}

}  // namespace
