#pragma once
// The headless backend: plays nothing and remembers everything: each sound
// with its clip, the object that played it, when (unscaled and game time,
// frame) and how loud, whether it loops, and when it ended. Voices end by
// the unscaled clock, as the real mixer's would.

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

struct SoundRecord {
    VoiceId voice = 0;
    std::string clip;    // the clip's asset path
    std::string source;  // the playing object's path
    double time = 0.0;
    double gameTime = 0.0;
    std::uint64_t frame = 0;
    float volume = 1.0f;  // as it started
    float pitch = 1.0f;
    bool loop = false;
    bool oneShot = false;
    bool placeholder = false;  // the clip was missing: silence was played
    double length = 0.0;       // of one play, in seconds
    std::optional<double> endedAt;
    bool stopped = false;  // ended by a stop rather than by running out
    std::vector<std::pair<double, float>> volumeChanges;  // (time, volume) after the start
    float currentVolume() const { return volumeChanges.empty() ? volume : volumeChanges.back().second; }
};

class RecordingAudioBackend final : public AudioBackend {
public:
    VoiceId play(const VoiceRequest& request) override;
    void stop(VoiceId voice, double time) override;
    void setVolume(VoiceId voice, float volume, double time) override;
    bool isPlaying(VoiceId voice) const override;
    void update(double time) override;
    void setPaused(bool paused) override { m_paused = paused; }
    bool paused() const { return m_paused; }

    // Every sound started since the last clear(), in order.
    std::span<const SoundRecord> records() const {
        return std::span<const SoundRecord>(m_records).subspan(m_firstShown);
    }
    // The sounds still playing.
    std::vector<const SoundRecord*> playing() const;
    // How many times a clip was started.
    std::size_t count(std::string_view clip) const;
    // The last sound started, optionally of one clip; null when there is none.
    const SoundRecord* last(std::string_view clip = "") const;
    // Starts a fresh list; sounds still playing go on playing (and ending) unseen.
    void clear();

private:
    SoundRecord* find(VoiceId voice);
    const SoundRecord* find(VoiceId voice) const;
    std::vector<SoundRecord> m_records;
    std::size_t m_firstShown = 0;
    VoiceId m_nextVoice = 1;
    bool m_paused = false;
};

}  // namespace engine
