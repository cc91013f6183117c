#pragma once
// A decoded sound: 16-bit samples, interleaved when there is more than one
// channel. Clips come from WAV files under assets/audio/ (PCM of 8 or 16
// bits, or 32-bit float) and are shared by every source that plays them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    AudioClip(std::string path, int sampleRate, int channels, std::vector<std::int16_t> samples,
              bool placeholder = false);
    // Decodes the bytes of a WAV file; nullopt and a reason when they are not one we can play.
    static std::optional<AudioClip> decodeWav(const std::vector<std::uint8_t>& bytes, std::string path,
                                              std::string& error);
    static std::optional<AudioClip> loadWav(const std::filesystem::path& file, std::string path, std::string& error);
    // The silent stand-in for a clip that is missing or unreadable.
    static AudioClip silence(std::string path);

    const std::string& path() const { return m_path; }  // "ui/click"
    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    std::size_t frames() const { return m_channels > 0 ? m_samples.size() / static_cast<std::size_t>(m_channels) : 0; }
    double length() const { return m_sampleRate > 0 ? static_cast<double>(frames()) / m_sampleRate : 0.0; }
    const std::vector<std::int16_t>& samples() const { return m_samples; }
    bool isPlaceholder() const { return m_placeholder; }
    // The loudest sample, 0..1.
    float peak() const;

private:
    std::string m_path;
    int m_sampleRate;
    int m_channels;
    std::vector<std::int16_t> m_samples;
    bool m_placeholder;
};

}  // namespace engine
