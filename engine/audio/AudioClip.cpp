/*
 * Turns WAV bytes into the interleaved 16-bit samples a clip holds. loadWav reads the whole file
 * and hands it to decodeWav, which walks the chunks first, noting the format fields and where the
 * samples lie, and checks and converts them only once the walk is over. A failure gives nullopt
 * and a phrase such as "cannot be read", worded to follow the file's name in the caller's message.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

namespace {
constexpr std::size_t kMaxWavBytes = 64u << 20;
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// WAV numbers are little-endian; putting them together byte by byte works on any host and at any
// alignment.
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, so a top byte of 0x80 or more is not shifted into the
// sign bit of an int.
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
}  // namespace

AudioClip::AudioClip(std::string path, int sampleRate, int channels, std::vector<std::int16_t> samples, bool placeholder)
    : m_path(std::move(path)), m_sampleRate(sampleRate), m_channels(channels), m_samples(std::move(samples)),
      m_placeholder(placeholder) {}

// No samples means frames() and length() are 0, while the rate and channel count stay valid to
// divide by.
AudioClip AudioClip::silence(std::string path) { return AudioClip(std::move(path), 22050, 1, {}, true); }

float AudioClip::peak() const {
    int loudest = 0;
    // The magnitude is taken as an int because 32768 does not fit in 16 bits. A sample of -32768
    // gives a peak of exactly 1.0, and 32767 falls just short of it.
    for (auto s : m_samples) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    return static_cast<float>(loudest) / 32768.0f;
}

std::optional<AudioClip> AudioClip::decodeWav(const std::vector<std::uint8_t>& bytes, std::string path,
                                              std::string& error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "is not a WAV file (no RIFF/WAVE header)";
        return std::nullopt;
    }
    std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t at = 12;
    // A chunk header takes 8 bytes, a name and a size; fewer bytes than that at the end are
    // ignored. The condition also keeps bodyAt within the file, so the subtractions below cannot
    // wrap.
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::size_t size = u32(chunk + 4);
        const std::size_t bodyAt = at + 8;
        if (size > bytes.size() - bodyAt) {
            // Some writers leave the data size of a streamed file unset; take what is there.
            if (std::memcmp(chunk, "data", 4) != 0) {
                error = "has a chunk running past the end of the file";
                return std::nullopt;
            }
        }
        const std::size_t available = std::min(size, bytes.size() - bodyAt);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (available < 16) {
                error = "has a format chunk that is too short";
                return std::nullopt;
            }
            const std::uint8_t* f = bytes.data() + bodyAt;
            format = u16(f);
            channels = u16(f + 2);
            rate = u32(f + 4);
            blockAlign = u16(f + 12);
            bits = u16(f + 14);
            // An extensible header keeps the real format code in the first two bytes of its
            // subformat field, at offset 24, so the chunk must have at least 26 bytes.
            if (format == kFormatExtensible && available >= 26) format = u16(f + 24);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // This points into the caller's bytes, which must outlive the conversion below. If
            // there are several data chunks, the last one counts.
            data = bytes.data() + bodyAt;
            dataSize = available;
        }
        // Chunks are padded to an even length, and the pad byte is not in the stored size: a
        // 5-byte body at 20 puts the next chunk at 26.
        at = bodyAt + available + (available & 1);
    }
    if (!channels || !rate) {
        error = "has no format chunk";
        return std::nullopt;
    }
    if (!data) {
        error = "has no sample data";
        return std::nullopt;
    }
    // Past this check bits is 8, 16 or 32, so the divisions by bits / 8 further down cannot be by
    // zero.
    const bool pcm = format == kFormatPcm && (bits == 8 || bits == 16);
    const bool flt = format == kFormatFloat && bits == 32;
    if (!pcm && !flt) {
        error = "holds format " + std::to_string(format) + " with " + std::to_string(bits) +
                "-bit samples (we play 8- or 16-bit PCM and 32-bit float)";
        return std::nullopt;
    }
    // One frame must be exactly one sample per channel: 16-bit stereo needs a blockAlign of 2 * 2
    // = 4.
    if (channels > 8 || rate > 192000 || blockAlign != channels * (bits / 8)) {
        error = "has an inconsistent format chunk";
        return std::nullopt;
    }
    const std::size_t count = dataSize / (bits / 8);
    // An incomplete last frame is dropped: 11 bytes of 16-bit stereo hold 5 whole samples, of
    // which 4 are kept, making 2 frames.
    std::vector<std::int16_t> samples(count - count % channels);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0
            // and 255 becomes 32512.
            samples[i] = static_cast<std::int16_t>((static_cast<int>(data[i]) - 128) * 256);
        } else if (bits == 16) {
            samples[i] = static_cast<std::int16_t>(u16(data + i * 2));
        } else {
            float v;
            std::memcpy(&v, data + i * 4, 4);
            // NaN would pass through the clamp and has no integer to round to, so it becomes
            // silence, as infinities do.
            if (!std::isfinite(v)) v = 0.0f;
            samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        }
    }
    return AudioClip(std::move(path), static_cast<int>(rate), channels, std::move(samples));
}

std::optional<AudioClip> AudioClip::loadWav(const std::filesystem::path& file, std::string path, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() > kMaxWavBytes) {
        error = "is larger than 64 MiB";
        return std::nullopt;
    }
    return decodeWav(bytes, std::move(path), error);
}

}  // namespace engine
