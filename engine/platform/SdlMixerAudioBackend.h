#pragma once
// Sound output through SDL_mixer. Each clip is converted once to the
// device's format (and, for a pitch other than 1, resampled so it plays
// that much faster and higher); every sound gets a mixer channel, and a
// voice stays tied to its channel until the channel is handed to a newer
// sound. With no audio device, open() fails with the reason and the window
// keeps the silent recording backend, so sounds still end on time.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace engine::platform {

class SdlMixerAudioBackend final : public AudioBackend {
public:
    // Opens the default output device; null and `error` when there is none.
    static std::shared_ptr<SdlMixerAudioBackend> open(std::string& error);
    ~SdlMixerAudioBackend() override;
    SdlMixerAudioBackend(const SdlMixerAudioBackend&) = delete;
    SdlMixerAudioBackend& operator=(const SdlMixerAudioBackend&) = delete;

    VoiceId play(const VoiceRequest& request) override;
    void stop(VoiceId voice, double time) override;
    void setVolume(VoiceId voice, float volume, double time) override;
    bool isPlaying(VoiceId voice) const override;
    void update(double time) override;
    void setPaused(bool paused) override;

    int deviceRate() const { return m_rate; }
    int deviceChannels() const { return m_channels; }
    // The mixer volume (0..128) of a voice's channel, -1 when the voice no longer plays.
    int mixerVolume(VoiceId voice) const;
    // How long the converted sound of a clip at a pitch lasts, in seconds.
    double convertedSeconds(const std::shared_ptr<const AudioClip>& clip, float pitch);
    std::size_t cachedSounds() const { return m_sounds.size(); }
    bool paused() const { return m_paused; }

private:
    SdlMixerAudioBackend(int rate, unsigned short format, int channels);
    struct Sound {
        std::weak_ptr<const AudioClip> clip;
        std::vector<unsigned char> pcm;
        Mix_Chunk* chunk = nullptr;
    };
    Sound* soundFor(const std::shared_ptr<const AudioClip>& clip, float pitch);
    int channelOf(VoiceId voice) const;

    int m_rate;
    unsigned short m_format;
    int m_channels;
    std::unordered_map<std::string, Sound> m_sounds;
    std::vector<VoiceId> m_channelOwner;
    std::unordered_map<VoiceId, int> m_voiceChannel;
    VoiceId m_nextVoice = 1;
    bool m_paused = false;
};

}  // namespace engine::platform
