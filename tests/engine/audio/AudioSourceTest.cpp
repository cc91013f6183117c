// Audio sources through the recording backend: what played, when and how
// loud; play-on-enable, disabling that silences, loops and clips that end on
// the unscaled clock, and a missing clip that plays silence with a warning.

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace {

using engine::AudioClipAsset;
using engine::AudioSource;
using engine::World;

// Length of one step in seconds; the waits in these tests are counted in such frames.
constexpr double kFrame = 1.0 / 60;

// Rounds to the nearest whole number of frames: 0.5 seconds is 30 steps. Plain truncation could
// lose a frame when the division lands just below 30.
void run(World& world, double seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) world.step(kFrame);
}

// A source on its own object, set up before its first activation.
AudioSource& makeSource(World& world, const std::string& name, std::function<void(AudioSource&)> setup = {}) {
    auto& o = world.createDetachedObject(name);
    auto& source = o.addComponent<AudioSource>();
    // Calling an empty std::function throws, so a source without setup skips it.
    if (setup) setup(source);
    // Attaching is what enables the source, so a clip set in setup starts playing here, before
    // makeSource returns.
    world.attach(o, nullptr);
    return source;
}

// Gives each test its own world, a view of what its audio backend recorded, and a captured log.
class Audio : public ::testing::Test {
protected:
    engine::RecordingAudioBackend& recorder() { return *engine::audio(world).recording(); }
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    // Declared after the log it is built from and before the world. Members are destroyed in
    // reverse order, so the capture covers the world's whole life, its teardown included.
    engine::ScopedLogSink scope{log};
    World world;
};

// One row of the volume table. The expected value is source volume times scale times master, held
// to at most 1, and 0 when the source is muted.
struct OneShotVolume {
    const char* name;
    float sourceVolume;
    float scale;
    float master;
    bool mute;
    float heard;
};

class OneShots : public Audio, public ::testing::WithParamInterface<OneShotVolume> {};

TEST_P(OneShots, AreRecordedWithTheVolumeHeard) {
    const auto& c = GetParam();
    engine::audio(world).setMasterVolume(c.master);
    auto& source = makeSource(world, "GameManager", [&](AudioSource& s) {
        s.Volume = c.sourceVolume;
        s.Mute = c.mute;
    });
    // Lets time pass first, so the recorded times can be told from a default of zero.
    run(world, 0.5);
    source.playOneShot(AudioClipAsset{"sfx/pickup"}, c.scale);
    // An ASSERT because front() on an empty list is undefined.
    ASSERT_EQ(recorder().records().size(), 1u);
    const auto& r = recorder().records().front();
    EXPECT_EQ(r.clip, "sfx/pickup");
    EXPECT_EQ(r.source, "GameManager");
    EXPECT_TRUE(r.oneShot);
    EXPECT_FALSE(r.loop);
    EXPECT_FALSE(r.placeholder);
    EXPECT_NEAR(r.volume, c.heard, 1e-6);
    // Both clocks read 0.5, since nothing in this test changes the time scale.
    EXPECT_NEAR(r.time, 0.5, 1e-6);
    EXPECT_NEAR(r.gameTime, 0.5, 1e-6);
    EXPECT_EQ(r.frame, world.time().frameCount());
}

// ScaledBySourceVolume is 0.8 * 0.5 * 1.0 = 0.4, ScaledByMaster is 1.0 * 0.1 * 0.5 = 0.05, and a
// scale of 2.0 is brought down to 1.0. The names become part of the test names, so they must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Audio, OneShots,
                         ::testing::Values(OneShotVolume{"HalfOnAFullSource", 1.0f, 0.5f, 1.0f, false, 0.5f},
                                           OneShotVolume{"ScaledBySourceVolume", 0.8f, 0.5f, 1.0f, false, 0.4f},
                                           OneShotVolume{"ButtonClickAtATenth", 1.0f, 0.1f, 1.0f, false, 0.1f},
                                           OneShotVolume{"ScaledByMaster", 1.0f, 0.1f, 0.5f, false, 0.05f},
                                           OneShotVolume{"ScaleAboveOneIsCapped", 1.0f, 2.0f, 1.0f, false, 1.0f},
                                           OneShotVolume{"MutedSourceIsSilent", 1.0f, 1.0f, 1.0f, true, 0.0f}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(Audio, OneShotsOverlapAndEachKeepsItsOwnVolume) {
    auto& source = makeSource(world, "Player");
    source.playOneShot(AudioClipAsset{"sfx/hit"}, 1.0f);
    // Puts the two one-shots in different frames. The first must outlast this one frame to be
    // counted beside the second.
    world.step(kFrame);
    source.playOneShot(AudioClipAsset{"sfx/pickup"}, 0.5f);
    EXPECT_EQ(source.playingOneShots(), 2u);
    EXPECT_FALSE(source.isPlaying()) << "one-shots are not the main sound";
    ASSERT_EQ(recorder().records().size(), 2u);
    EXPECT_FLOAT_EQ(recorder().records()[0].volume, 1.0f);
    EXPECT_FLOAT_EQ(recorder().records()[1].volume, 0.5f);
    EXPECT_EQ(recorder().count("sfx/hit"), 1u);
    EXPECT_EQ(recorder().last()->clip, "sfx/pickup");
}

TEST_F(Audio, ADisabledSourcePlaysNothingAtAll) {
    // The level controller silences its sounds for good this way after a failure.
    auto& source = makeSource(world, "GameManager");
    // Disabled after it was attached, so both ways of playing are tried on a source that had been
    // active.
    source.setEnabled(false);
    source.playOneShot(AudioClipAsset{"ui/click"}, 0.1f);
    source.Clip = {"sfx/siren_loop"};
    source.play();
    world.step(kFrame);
    EXPECT_TRUE(recorder().records().empty());
    EXPECT_FALSE(source.isPlaying());
    EXPECT_FALSE(log->containsText("warning")) << "silencing a source is not a mistake";
}

TEST_F(Audio, EnablingPlaysTheClipAndDisablingStopsEverything) {
    auto& siren = makeSource(world, "Siren", [](AudioSource& s) {
        s.Clip = {"sfx/siren_loop"};
        s.Loop = true;
        s.setEnabled(false);  // off until the siren is switched on
    });
    world.step(kFrame);
    EXPECT_TRUE(recorder().records().empty());

    // Enabling starts the clip within the call; the record is expected without a step in between.
    siren.setEnabled(true);
    ASSERT_EQ(recorder().records().size(), 1u);
    EXPECT_TRUE(recorder().records()[0].loop);
    siren.playOneShot(AudioClipAsset{"sfx/hit"});
    // Longer than the siren itself, which the shipped sound tests hold to four seconds at most, so
    // a clip that did not loop would have ended.
    run(world, 5.0);
    EXPECT_TRUE(siren.isPlaying()) << "a loop never runs out";

    siren.setEnabled(false);
    EXPECT_FALSE(siren.isPlaying());
    ASSERT_TRUE(recorder().records()[0].endedAt.has_value());
    EXPECT_TRUE(recorder().records()[0].stopped);
    // The end is stamped with the unscaled clock at the moment of disabling, not at the next step.
    EXPECT_NEAR(*recorder().records()[0].endedAt, world.time().unscaledTime(), 1e-9);
    EXPECT_TRUE(recorder().playing().empty());

    siren.setEnabled(true);
    EXPECT_EQ(recorder().count("sfx/siren_loop"), 2u) << "each enable starts it again";
}

TEST_F(Audio, ANonLoopingClipEndsAfterItsLengthEvenWithTheGamePaused) {
    auto& source = makeSource(world, "Menu", [](AudioSource& s) { s.Clip = {"sfx/fail"}; });
    // No step has run yet: attaching the source already started the clip.
    ASSERT_TRUE(source.isPlaying());
    const double length = engine::audio(world).clip(AudioClipAsset{"sfx/fail"})->length();
    ASSERT_GT(length, 1.0);
    world.time().setTimeScale(0);  // the failure popup pauses the game; its sting still plays out
    // Stops 0.1 seconds short of the end, and the next run goes about 0.1 past it. Both margins
    // are several frames wide, so rounding to whole frames cannot change the answer.
    run(world, length - 0.1);
    EXPECT_TRUE(source.isPlaying());
    run(world, 0.2);
    EXPECT_FALSE(source.isPlaying());
    const auto& r = recorder().records().front();
    ASSERT_TRUE(r.endedAt.has_value());
    // The end is the start plus the clip's length, not the time of the frame that noticed it.
    EXPECT_NEAR(*r.endedAt, r.time + length, 1e-9);
    // Distinguishes a sound that ran out from one that was cut off, as by disabling or a second
    // play.
    EXPECT_FALSE(r.stopped);
}

TEST_F(Audio, PlayRestartsAndSetClipStops) {
    auto& source = makeSource(world, "Radio", [](AudioSource& s) {
        s.Clip = {"music/theme_loop"};
        s.Loop = true;
    });
    world.step(kFrame);
    // The source is already playing from being attached, so this second play must end the first
    // record and open another.
    source.play();
    ASSERT_EQ(recorder().records().size(), 2u);
    EXPECT_TRUE(recorder().records()[0].stopped) << "the first play was cut off";
    // Changing the clip stops the sound but starts nothing; the new clip is heard after the next
    // play().
    source.setClip(AudioClipAsset{"sfx/siren_loop"});
    EXPECT_FALSE(source.isPlaying());
    source.play();
    EXPECT_EQ(recorder().last()->clip, "sfx/siren_loop");
}

TEST_F(Audio, VolumeChangesReachPlayingSoundsWithinTheFrame) {
    // The music player sets its source's volume from the settings every frame.
    auto& music = makeSource(world, "Music", [](AudioSource& s) {
        s.Clip = {"music/theme_loop"};
        s.Loop = true;
        s.Volume = 0.0f;
    });
    // Started after the attached source's own clip, so the clip is record 0 and this one-shot
    // record 1.
    music.playOneShot(AudioClipAsset{"sfx/fail"}, 0.5f);
    run(world, 0.1);
    music.Volume = 0.7f;
    // A changed Volume is a plain field write; the step carries it to the sounds already playing.
    world.step(kFrame);
    const auto& r = recorder().records()[0];
    EXPECT_FLOAT_EQ(r.volume, 0.0f);
    EXPECT_FLOAT_EQ(r.currentVolume(), 0.7f);
    // The one-shot keeps its own scale under the new source volume: 0.7 * 0.5 = 0.35.
    EXPECT_FLOAT_EQ(recorder().records()[1].currentVolume(), 0.35f);
    run(world, 0.5);
    // Thirty more frames at the same volume leave the single change from 0 to 0.7.
    EXPECT_EQ(r.volumeChanges.size(), 1u) << "an unchanged volume is not sent again";
    engine::audio(world).setMasterVolume(0.5f);
    world.step(kFrame);
    // Master volume reaches a playing sound the same way: 0.7 * 0.5 = 0.35.
    EXPECT_FLOAT_EQ(r.currentVolume(), 0.35f);
}

// Two plays of the same missing name give one warning but two records, so a missing file does not
// hide that a sound was asked for.
TEST_F(Audio, AMissingClipWarnsOnceAndPlaysSilence) {
    auto& source = makeSource(world, "Player");
    source.playOneShot(AudioClipAsset{"sfx/nothing_here"});
    source.playOneShot(AudioClipAsset{"sfx/nothing_here"});
    EXPECT_EQ(log->count("no audio clip \"sfx/nothing_here\" under assets/audio; playing silence"), 1u);
    ASSERT_EQ(recorder().records().size(), 2u);
    EXPECT_TRUE(recorder().records()[0].placeholder);
    world.step(kFrame);
    EXPECT_EQ(source.playingOneShots(), 0u) << "silence ends at once";
}

TEST_F(Audio, ClearingTheRecordKeepsSoundsPlaying) {
    auto& music = makeSource(world, "Music", [](AudioSource& s) {
        s.Clip = {"music/theme_loop"};
        s.Loop = true;
    });
    music.playOneShot(AudioClipAsset{"ui/click"});
    run(world, 0.5);
    // Empties the list of records while the loop is still running. The stop() below must then work
    // for a sound whose record is gone.
    recorder().clear();
    EXPECT_TRUE(recorder().records().empty());
    EXPECT_TRUE(music.isPlaying());
    music.stop();
    EXPECT_FALSE(music.isPlaying());
}

TEST_F(Audio, DestroyingTheObjectStopsItsSounds) {
    auto& source = makeSource(world, "Enemy", [](AudioSource& s) {
        s.Clip = {"sfx/siren_loop"};
        s.Loop = true;
    });
    world.step(kFrame);
    world.destroy(source.object());
    // The check comes after a step, by which time the destroyed object's sounds must have ended.
    // The source reference is not used again once its object is destroyed.
    world.step(kFrame);
    EXPECT_TRUE(recorder().playing().empty());
}

}  // namespace
