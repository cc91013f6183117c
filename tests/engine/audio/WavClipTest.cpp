// WAV decoding, and the game's own sounds as the tool made them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/assets/AssetRegistry.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Asset.h"

namespace {

using engine::AudioClip;
using Bytes = std::vector<std::uint8_t>;

// A WAV file in memory: a format chunk with the given fields and a data chunk.
Bytes wav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, const Bytes& data,
          bool withFormat = true, bool withData = true) {
    Bytes out;
    // WAV numbers are little-endian, so the low byte goes first: 0x01020304 is written as 04 03 02
    // 01.
    auto put32 = [&](std::uint32_t v) {
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
    };
    auto put16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    // Chunk names are exactly four characters, written without the terminating zero.
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    tag("RIFF");
    // The overall size is left at zero, so the good cases also show that decoding does not depend
    // on it.
    put32(0);
    tag("WAVE");
    tag("LIST");  // a chunk we do not read, to be skipped
    // Four bytes follow a stated size of three, because RIFF pads chunks to an even length without
    // counting the pad. A reader that moved on by just three would land on the pad byte and miss
    // the next chunk.
    put32(3);
    out.insert(out.end(), {'a', 'b', 'c', 0});  // odd size, padded
    if (withFormat) {
        tag("fmt ");
        // Size of the fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
        put32(16);
        put16(format);
        put16(channels);
        put32(rate);
        // Bytes per second, then bytes per frame. For 16-bit stereo at 22050 that is 88200 and 4.
        // With 4-bit samples the division gives 0 for both.
        put32(rate * channels * (bits / 8));
        put16(static_cast<std::uint16_t>(channels * (bits / 8)));
        put16(bits);
    }
    // The data chunk is last and gets no pad byte, so the three bytes of the 8-bit case end the
    // file at an odd length.
    if (withData) {
        tag("data");
        put32(static_cast<std::uint32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

// Copies each float's bytes as they lie in memory, which matches the file format on a
// little-endian machine.
Bytes floats(std::initializer_list<float> values) {
    Bytes out;
    for (float v : values) {
        std::uint8_t b[4];
        std::memcpy(b, &v, 4);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

// A file and what it should decode to. The samples are interleaved by channel, so stereo {1, 2, 3,
// 4} is two frames.
struct GoodWav {
    const char* name;
    Bytes bytes;
    int channels;
    int rate;
    std::vector<std::int16_t> samples;
};

class WavDecoding : public ::testing::TestWithParam<GoodWav> {};

TEST_P(WavDecoding, GivesSixteenBitSamples) {
    std::string error;
    auto clip = AudioClip::decodeWav(GetParam().bytes, "test", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), GetParam().channels);
    EXPECT_EQ(clip->sampleRate(), GetParam().rate);
    EXPECT_EQ(clip->samples(), GetParam().samples);
    // The integer division counts frames before the rate is applied: four stereo samples are 2
    // frames, lasting 2 / 22050 seconds.
    EXPECT_DOUBLE_EQ(clip->length(), static_cast<double>(GetParam().samples.size() / GetParam().channels) / GetParam().rate);
}

// Bytes 00 80 are 0x8000, or -32768. Eight-bit samples are unsigned around 128, so 255 becomes 127
// * 256 = 32512. Floats are scaled by 32767 and clamped: 0.5 gives 16383.5, rounded to 16384, and
// 2.0 stops at 32767. In the last case six bytes at four per frame leave one whole frame.
INSTANTIATE_TEST_SUITE_P(
    Audio, WavDecoding,
    ::testing::Values(GoodWav{"Pcm16Mono", wav(1, 1, 8000, 16, {0x00, 0x80, 0xff, 0x7f, 0x01, 0x00}), 1, 8000, {-32768, 32767, 1}},
                      GoodWav{"Pcm8Mono", wav(1, 1, 11025, 8, {0, 128, 255}), 1, 11025, {-32768, 0, 32512}},
                      GoodWav{"Pcm16Stereo", wav(1, 2, 22050, 16, {1, 0, 2, 0, 3, 0, 4, 0}), 2, 22050, {1, 2, 3, 4}},
                      GoodWav{"Float32", wav(3, 1, 44100, 32, floats({0.5f, -1.0f, 2.0f})), 1, 44100, {16384, -32767, 32767}},
                      GoodWav{"HalfAFrameIsDropped", wav(1, 2, 8000, 16, {1, 0, 2, 0, 3, 0}), 2, 8000, {1, 2}}),
    [](const auto& c) { return std::string(c.param.name); });

// The error is a fragment that must appear somewhere in the message, so the rest of the wording
// may change.
struct BadWav {
    const char* name;
    Bytes bytes;
    const char* error;
};

class BadWavFile : public ::testing::TestWithParam<BadWav> {};

TEST_P(BadWavFile, IsRefusedWithAReason) {
    std::string error;
    EXPECT_FALSE(AudioClip::decodeWav(GetParam().bytes, "bad", error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

Bytes truncatedFormat() {
    Bytes b = wav(1, 1, 8000, 16, {});
    // Without samples the file is 56 bytes: 12 of header, 12 of LIST, 24 of format and 8 of data
    // header. Cutting 20 leaves 36, so the format chunk states 16 bytes but has 4.
    b.resize(b.size() - 20);  // cut into the format chunk
    return b;
}

// The first case is twelve bytes long, as long as a RIFF/WAVE header, so it is refused for its
// content and not for being short.
INSTANTIATE_TEST_SUITE_P(
    Audio, BadWavFile,
    ::testing::Values(BadWav{"NotRiff", {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0}, "no RIFF/WAVE header"},
                      BadWav{"NoFormat", wav(1, 1, 8000, 16, {0, 0}, false, true), "no format chunk"},
                      BadWav{"NoData", wav(1, 1, 8000, 16, {}, true, false), "no sample data"},
                      BadWav{"TwentyFourBit", wav(1, 1, 8000, 24, {0, 0, 0}), "24-bit"},
                      BadWav{"Compressed", wav(2, 1, 8000, 4, {0}), "format 2"},
                      BadWav{"ChunkPastTheEnd", truncatedFormat(), "past the end"}),
    [](const auto& c) { return std::string(c.param.name); });

// --- The shipped sounds ---------------------------------------------------------

struct ShippedSound {
    // The name a scene would use, without directory root or extension. It also becomes the test's
    // name.
    const char* path;
    double minSeconds;
    double maxSeconds;
    bool loops;
};

class ShippedSounds : public ::testing::TestWithParam<ShippedSound> {};

TEST_P(ShippedSounds, AreSmallMonoSixteenBitAndCleanAtTheirEdges) {
    // A plain registry with no root added, so the name resolves to the game's own file and not to
    // a test's.
    const engine::AssetRegistry assets;
    auto file = assets.resolve(engine::AssetKind::AudioClip, GetParam().path);
    ASSERT_TRUE(file) << GetParam().path;
    std::string error;
    auto clip = AudioClip::loadWav(*file, GetParam().path, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->sampleRate(), 22050);
    EXPECT_GE(clip->length(), GetParam().minSeconds);
    EXPECT_LE(clip->length(), GetParam().maxSeconds);
    // Loud enough to hear, with headroom left for mixing.
    EXPECT_GT(clip->peak(), 0.3f);
    EXPECT_LT(clip->peak(), 0.95f);

    const auto& s = clip->samples();
    // Distance from silence on a scale of 0 to 1. Widening to int first lets -32768 be negated
    // without overflow.
    auto level = [](std::int16_t v) { return std::abs(static_cast<int>(v)) / 32768.0; };
    if (GetParam().loops) {
        // The join from the last sample back to the first is no bigger a step
        // than the sound already takes from one sample to the next.
        int largestStep = 0;
        // The subtraction is done in int, so a jump between the two extremes, 65535, does not
        // wrap.
        for (std::size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
    } else {
        // On the 0 to 1 scale this allows a sample value of up to 327.
        EXPECT_LT(level(s.front()), 0.01) << "starts without a click";
        EXPECT_LT(level(s.back()), 0.01) << "ends without a click";
    }
}

INSTANTIATE_TEST_SUITE_P(Audio, ShippedSounds,
                         ::testing::Values(ShippedSound{"ui/click", 0.02, 0.1, false},
                                           ShippedSound{"ui/click_soft", 0.02, 0.15, false},
                                           ShippedSound{"sfx/pickup", 0.3, 1.0, false},
                                           ShippedSound{"sfx/siren_loop", 1.0, 4.0, true},
                                           ShippedSound{"sfx/fail", 0.8, 2.5, false},
                                           ShippedSound{"sfx/hit", 0.1, 0.5, false},
                                           ShippedSound{"music/theme_loop", 4.0, 12.0, true}),
                         [](const auto& c) {
                             std::string name = c.param.path;
                             // Test names may hold letters, digits and underscores but no slash,
                             // so "ui/click" becomes "ui_click".
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });

}  // namespace
