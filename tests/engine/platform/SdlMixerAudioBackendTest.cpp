// The mixer backend on SDL's dummy audio driver (no sound card needed), and
// the case of no device at all.

#include <gtest/gtest.h>

#include "engine/render/RenderTestSupport.h"
#include "engine/platform/SdlMixerAudioBackend.h"

using engine::platform::SdlMixerAudioBackend;

namespace {

// The sample count is seconds times rate, so tone(1.0) holds 22050 samples. The wave is a ramp
// that repeats every 50 samples, from -10000 up to 49 * 400 - 10000 = 9600, well inside 16 bits.
std::shared_ptr<const engine::AudioClip> tone(double seconds, int rate = 22050) {
    std::vector<std::int16_t> samples(std::size_t(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::int16_t((i % 50) * 400 - 10000);
    return std::make_shared<engine::AudioClip>("test/tone", rate, 1, std::move(samples));
}

// The clip pointer is taken by value and moved into the request, so a test can keep its own
// pointer and use one clip for many voices.
engine::VoiceRequest request(std::shared_ptr<const engine::AudioClip> clip, float volume = 1, float pitch = 1,
                             bool loop = false) {
    engine::VoiceRequest r;
    r.clip = std::move(clip);
    r.volume = volume;
    r.pitch = pitch;
    r.loop = loop;
    return r;
}

TEST(SdlMixer, WithNoAudioDeviceOpeningFailsWithTheReason) {
    // The variable has to be set before open(), as SDL reads it when audio starts. It lasts for
    // the scope of this object, so the other tests can choose their own driver.
    rendertest::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    std::string error;
    EXPECT_EQ(SdlMixerAudioBackend::open(error), nullptr);
    EXPECT_FALSE(error.empty());
}

// Through ALSA, with or without a sound card: whatever ALSA has to say goes to the log, not
// straight onto the player's terminal.
TEST(SdlMixer, AlsaPrintsNothingOfItsOwnOnStderr) {
    rendertest::ScopedEnv driver("SDL_AUDIODRIVER", "alsa");
    std::string error;
    testing::internal::CaptureStderr();
    // Opening may succeed or fail depending on the machine, and both are fine here. The result can
    // be null, and reset() is harmless then.
    auto backend = SdlMixerAudioBackend::open(error);
    // Closed before the capture is read, so that output made while shutting down is checked too.
    backend.reset();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
}

TEST(SdlMixer, VoicesPlayAtTheirVolumeAndStop) {
    rendertest::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    std::string error;
    auto mixer = SdlMixerAudioBackend::open(error);
    ASSERT_NE(mixer, nullptr) << error;
    const auto clip = tone(30.0);  // far longer than the test
    const engine::VoiceId a = mixer->play(request(clip, 0.5f));
    const engine::VoiceId b = mixer->play(request(clip, 1.0f, 1.0f, true));
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(mixer->isPlaying(a));
    // SDL_mixer volumes run from 0 to 128, so 0.5 becomes 64 and the later 0.25 becomes 32.
    EXPECT_EQ(mixer->mixerVolume(a), 64);
    mixer->setVolume(a, 0.25f, 0);
    EXPECT_EQ(mixer->mixerVolume(a), 32);
    mixer->stop(a, 0);
    // The stopped voice is asked about only after an update. From then on its volume reads -1,
    // which cannot be mistaken for a silent voice at 0.
    mixer->update(0);
    EXPECT_FALSE(mixer->isPlaying(a));
    EXPECT_EQ(mixer->mixerVolume(a), -1);
    EXPECT_TRUE(mixer->isPlaying(b));
    mixer->setPaused(true);
    EXPECT_TRUE(mixer->isPlaying(b)) << "paused is not ended";
    // An empty clip (a missing file's silence) gets no voice.
    EXPECT_EQ(mixer->play(request(std::make_shared<engine::AudioClip>(engine::AudioClip::silence("gone")))), 0u);
}

TEST(SdlMixer, MoreSoundsThanChannelsStillAllPlay) {
    rendertest::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    std::string error;
    auto mixer = SdlMixerAudioBackend::open(error);
    ASSERT_NE(mixer, nullptr) << error;
    const auto clip = tone(30.0);
    std::vector<engine::VoiceId> voices;
    // SDL_mixer starts with 8 channels, so 40 voices need more than it offers by default. They
    // loop, so none can end by itself, and the check after the loop also shows that no early voice
    // was pushed out by a later one.
    for (int i = 0; i < 40; ++i) voices.push_back(mixer->play(request(clip, 1, 1, true)));
    for (auto v : voices) EXPECT_TRUE(mixer->isPlaying(v));
}

TEST(SdlMixer, PitchChangesHowLongTheConvertedSoundLasts) {
    rendertest::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    std::string error;
    auto mixer = SdlMixerAudioBackend::open(error);
    ASSERT_NE(mixer, nullptr) << error;
    const auto clip = tone(1.0);
    // The length is the clip's second divided by the pitch: 1 / 2.0 = 0.5 and 1 / 0.5 = 2.0.
    for (const auto& [pitch, seconds] : std::vector<std::pair<float, double>>{{1.0f, 1.0}, {2.0f, 0.5}, {0.5f, 2.0}})
        EXPECT_NEAR(mixer->convertedSeconds(clip, pitch), seconds, 0.01) << "pitch " << pitch;
    // One converted sound is kept for each pitch of the same clip, pitch 1 included. The mixer is
    // new in this test, so nothing else is counted.
    EXPECT_EQ(mixer->cachedSounds(), 3u);
}

}  // namespace
