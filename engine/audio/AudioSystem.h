#pragma once
// The world's audio: the clips, loaded once and shared; the backend sounds
// go to (a RecordingAudioBackend until the window installs its mixer); the
// master volume and pause of the listener. Audio runs on the unscaled
// clock: pausing the game (time scale 0) does not silence it.

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Asset.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Handle.h"

namespace engine {

class AudioSource;
class RecordingAudioBackend;
class World;

class AudioSystem final : public EngineSystem {
public:
    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    // A missing or unreadable clip is a warning (once per path) and silence.
    std::shared_ptr<const AudioClip> clip(const AudioClipAsset& asset);

    AudioBackend& backend() { return *m_backend; }
    // Replaces the backend; sounds playing on the old one are stopped first.
    void setBackend(std::shared_ptr<AudioBackend> backend);
    // The recording backend when that is the one in use, else null.
    RecordingAudioBackend* recording();

    float masterVolume() const { return m_masterVolume; }
    void setMasterVolume(float volume);
    bool paused() const { return m_paused; }
    void setPaused(bool paused);

    // Fills in the timing of a request from the world's clock.
    void stamp(VoiceRequest& request) const;
    double now() const;

    void animate(World& world, float dt, float unscaledDt) override;

    void add(AudioSource& source);
    void remove(AudioSource& source);

private:
    void warnOnce(const std::string& key, const std::string& message);
    World& m_world;
    std::shared_ptr<AudioBackend> m_backend;
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> m_clips;
    std::set<std::string> m_warned;
    std::vector<Ref<AudioSource>> m_sources;
    float m_masterVolume = 1.0f;
    bool m_paused = false;
};

AudioSystem& audio(World& world);

}  // namespace engine
