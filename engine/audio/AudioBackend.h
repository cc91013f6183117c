#pragma once
// Where sounds go. Sources ask the backend for a voice per sound they
// play; the backend mixes them (the window's mixer) or writes them down
// (RecordingAudioBackend, which headless runs and tests use).

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine {

using VoiceId = std::uint64_t;  // 0: no voice

struct VoiceRequest {
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;  // what is heard, 0..1: the source's volume, any one-shot scale and the master volume
    float pitch = 1.0f;
    bool loop = false;
    bool oneShot = false;
    std::string source;        // the playing object's path
    double time = 0.0;         // unscaled seconds since the world started
    double gameTime = 0.0;     // game seconds
    std::uint64_t frame = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual VoiceId play(const VoiceRequest& request) = 0;
    virtual void stop(VoiceId voice, double time) = 0;
    virtual void setVolume(VoiceId voice, float volume, double time) = 0;
    // False once a voice has ended by itself or was stopped.
    virtual bool isPlaying(VoiceId voice) const = 0;
    // Once per frame with the unscaled clock: finished voices end here.
    virtual void update(double time) = 0;
    virtual void setPaused(bool paused) = 0;
};

}  // namespace engine
