#pragma once
// Plays a clip from an object: one main sound (play, stop, looping or not)
// and any number of one-shots laid over it. Enabling the source plays its
// clip when PlayOnEnable is set (the siren and the music start this way);
// disabling it stops everything it plays, and a disabled source plays
// nothing at all, one-shots included. Volume changes reach sounds already
// playing within the frame.

#include <utility>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Asset.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    AudioClipAsset Clip;
    float Volume = 1.0f;
    float Pitch = 1.0f;
    bool Loop = false;
    bool PlayOnEnable = true;
    bool Mute = false;

    void onEnable() override;
    void onDisable() override;

    void play();
    void stop();
    // The main sound is playing (one-shots do not count).
    bool isPlaying() const;
    // Plays a clip once over whatever else plays, at Volume × volumeScale.
    void playOneShot(const AudioClipAsset& clip, float volumeScale = 1.0f);
    void setClip(const AudioClipAsset& clip);
    // The one-shots of this source still sounding.
    std::size_t playingOneShots() const;

    // Brings live voices to the current volume (the audio system calls this each frame).
    void syncVolume();

private:
    float heardVolume(float scale) const;
    bool canPlay(const char* what) const;
    VoiceId m_voice = 0;
    float m_appliedVolume = -1.0f;
    std::vector<std::pair<VoiceId, float>> m_oneShots;  // voice, volume scale
    VoiceRequest m_request;  // one-shots reuse it, so footsteps and clicks allocate nothing
};

}  // namespace engine
