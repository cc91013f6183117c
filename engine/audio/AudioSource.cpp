/*
 * Plays sounds by handing voice requests to the audio system's backend and keeping the ids it
 * returns: one for the main sound, and a list of id and scale for the one-shots. Enabling adds the
 * source to the audio system, whose frame step then calls syncVolume to forget finished one-shots
 * and pass on volume changes. Disabling stops every voice the source holds before it leaves the
 * system.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// NaN and infinities count as silence, so they never reach the backend as a volume.
float clampVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

void AudioSource::onEnable() {
    audio(world()).add(*this);
    if (PlayOnEnable && !Clip.empty()) play();
}

void AudioSource::onDisable() {
    stop();
    auto& backend = audio(world()).backend();
    for (const auto& [voice, scale] : m_oneShots) backend.stop(voice, audio(world()).now());
    m_oneShots.clear();
    audio(world()).remove(*this);
}

float AudioSource::heardVolume(float scale) const {
    if (Mute) return 0.0f;
    // Each factor is clamped before multiplying, so a Volume of 3 cannot make up for a low scale.
    // Volume 0.5, scale 0.5 and a master of 0.8 give 0.2.
    return clampVolume(Volume) * clampVolume(scale) * audio(world()).masterVolume();
}

bool AudioSource::canPlay(const char* what) const {
    if (isActiveAndEnabled()) return true;
    // The game silences a source on purpose by disabling it, so this is not worth a warning.
    Log::debug("AudioSource on \"" + object().path() + "\": " + what + " ignored, the source is disabled");
    return false;
}

void AudioSource::play() {
    if (!canPlay("play")) return;
    auto& system = audio(world());
    // Playing again restarts the sound. The old voice is let go before the clip is checked, so
    // play() with no clip leaves the source silent.
    if (m_voice) system.backend().stop(m_voice, system.now());
    m_voice = 0;
    if (Clip.empty()) return;
    VoiceRequest request;
    request.clip = system.clip(Clip);
    request.volume = heardVolume(1.0f);
    request.pitch = Pitch;
    request.loop = Loop;
    request.source = object().path();
    system.stamp(request);
    m_voice = system.backend().play(request);
    // Remembered so that syncVolume sends nothing until the heard volume differs from what the
    // voice started with.
    m_appliedVolume = request.volume;
}

void AudioSource::stop() {
    if (!m_voice) return;
    auto& system = audio(world());
    system.backend().stop(m_voice, system.now());
    m_voice = 0;
}

bool AudioSource::isPlaying() const {
    // m_voice keeps its id after the sound has run out, so a nonzero id alone does not mean it is
    // playing; the backend has to be asked.
    if (!m_voice) return false;
    return audio(world()).backend().isPlaying(m_voice);
}

void AudioSource::playOneShot(const AudioClipAsset& clip, float volumeScale) {
    if (!canPlay("playOneShot")) return;
    if (clip.empty()) return;
    auto& system = audio(world());
    // The kept request: its source path string keeps its capacity from one sound to the next.
    VoiceRequest& request = m_request;
    request.clip = system.clip(clip);
    request.volume = heardVolume(volumeScale);
    request.pitch = Pitch;
    request.loop = false;
    request.oneShot = true;
    object().pathInto(request.source);
    system.stamp(request);
    const VoiceId voice = system.backend().play(request);
    request.clip.reset();  // the clip stays the audio system's to let go
    // The scale is kept with the voice so that later volume changes can be worked out for this
    // one-shot alone. Id 0 means no voice was given, and there is nothing to follow.
    if (voice) m_oneShots.emplace_back(voice, volumeScale);
}

// Setting the clip the source already has changes nothing, so a sound in progress is not cut off.
void AudioSource::setClip(const AudioClipAsset& clip) {
    // Like changing the record on a player: what plays stops, the new clip waits for play().
    if (clip == Clip) return;
    stop();
    Clip = clip;
}

std::size_t AudioSource::playingOneShots() const {
    // The list may still hold one-shots that ended since the last syncVolume, so its size would
    // count too many.
    auto& backend = audio(world()).backend();
    return static_cast<std::size_t>(std::count_if(m_oneShots.begin(), m_oneShots.end(),
                                                  [&](const auto& v) { return backend.isPlaying(v.first); }));
}

void AudioSource::syncVolume() {
    auto& system = audio(world());
    auto& backend = system.backend();
    // Finished one-shots go first, on every call and even when the volume is unchanged; otherwise
    // the list would grow with each one played.
    m_oneShots.erase(std::remove_if(m_oneShots.begin(), m_oneShots.end(),
                                    [&](const auto& v) { return !backend.isPlaying(v.first); }),
                     m_oneShots.end());
    const float base = heardVolume(1.0f);
    // m_appliedVolume starts at -1, which no heard volume can equal, so a source that has played
    // only one-shots still gets through here the first time.
    if (base == m_appliedVolume) return;
    m_appliedVolume = base;
    const double now = system.now();
    if (m_voice && backend.isPlaying(m_voice)) backend.setVolume(m_voice, base, now);
    // Each one-shot keeps its own proportion: when the base drops to 0.5, one with a scale of 0.4
    // goes to 0.2.
    for (const auto& [voice, scale] : m_oneShots) backend.setVolume(voice, heardVolume(scale), now);
}

// The registered method names are capitalised, unlike the C++ ones: a call by name uses "Play",
// not "play".
VELMORRA_REGISTER(AudioSource) {
    type.field("Clip", &AudioSource::Clip);
    type.field("Volume", &AudioSource::Volume);
    type.field("Pitch", &AudioSource::Pitch);
    type.field("Loop", &AudioSource::Loop);
    type.field("PlayOnEnable", &AudioSource::PlayOnEnable);
    type.field("Mute", &AudioSource::Mute);
    type.method("Play", &AudioSource::play);
    type.method("Stop", &AudioSource::stop);
}

}  // namespace engine
