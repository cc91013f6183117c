/*
 * Holds what a world's sources share: a cache of clips by path, the backend in use, and the master
 * volume and pause state. Sources reach it through audio(world), add themselves when enabled and
 * take themselves off when disabled. Each frame animate() moves the backend's clock on and then
 * lets every listed source bring its voices up to date.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/assets/AssetRegistry.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace {
constexpr int kSystemOrder = 350;
// The variable exists for its initialiser, which registers the system at program start. If the
// linker drops this object file, nothing is registered and audio() throws.
const bool g_registered = registerSystem(kSystemOrder, [](World& w) -> std::unique_ptr<EngineSystem> {
    return std::make_unique<AudioSystem>(w);
});
}  // namespace

AudioSystem& audio(World& world) {
    auto* system = world.system<AudioSystem>();
    if (!system) throw std::logic_error("this world has no audio system (is the engine library linked whole?)");
    return *system;
}

AudioSystem::AudioSystem(World& world) : m_world(world), m_backend(std::make_shared<RecordingAudioBackend>()) {}
AudioSystem::~AudioSystem() = default;

void AudioSystem::warnOnce(const std::string& key, const std::string& message) {
    // insert() reports whether the key was new, so a repeated key logs nothing.
    if (m_warned.insert(key).second) Log::warning(message);
}

std::shared_ptr<const AudioClip> AudioSystem::clip(const AudioClipAsset& asset) {
    if (auto it = m_clips.find(asset.path); it != m_clips.end()) return it->second;
    std::shared_ptr<const AudioClip> result;
    if (auto file = m_world.assets().resolve(AssetKind::AudioClip, asset.path)) {
        std::string error;
        if (file->extension() != ".wav")
            error = "is not a WAV file (only WAV clips can be played)";
        else if (auto decoded = AudioClip::loadWav(*file, asset.path, error))
            result = std::make_shared<AudioClip>(std::move(*decoded));
        if (!result)
            warnOnce(asset.path, "audio clip \"" + asset.path + "\": " + file->string() + " " + error + "; playing silence");
    } else {
        warnOnce(asset.path, "no audio clip \"" + asset.path + "\" under assets/audio; playing silence");
    }
    // Callers always get a clip, never null; isPlaceholder() tells them it is the silent one.
    if (!result) result = std::make_shared<AudioClip>(AudioClip::silence(asset.path));
    m_clips.emplace(asset.path, result);
    return result;
}

void AudioSystem::setBackend(std::shared_ptr<AudioBackend> backend) {
    // Ignoring null keeps m_backend set at all times, which backend() relies on when it
    // dereferences it.
    if (!backend) return;
    // This has to come before the swap: a voice id means something only to the backend that gave
    // it out, and stop() talks to the current one.
    for (const auto& ref : m_sources)
        if (AudioSource* s = ref.get()) s->stop();
    m_backend = std::move(backend);
    // The new backend takes over the pause state, so swapping while paused does not start sound
    // again.
    m_backend->setPaused(m_paused);
}

RecordingAudioBackend* AudioSystem::recording() { return dynamic_cast<RecordingAudioBackend*>(m_backend.get()); }

void AudioSystem::setMasterVolume(float volume) {
    // Nothing is sent to the backend here; live voices follow at the next animate(), when
    // syncVolume works out their volume again.
    m_masterVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

void AudioSystem::setPaused(bool paused) {
    m_paused = paused;
    m_backend->setPaused(paused);
}

double AudioSystem::now() const { return m_world.time().unscaledTime(); }

void AudioSystem::stamp(VoiceRequest& request) const {
    request.time = m_world.time().unscaledTime();
    request.gameTime = m_world.time().time();
    request.frame = m_world.time().frameCount();
}

void AudioSystem::animate(World&, float, float) {
    // The backend goes first, so voices that end this frame are already finished when syncVolume
    // looks for one-shots to drop.
    m_backend->update(now());
    for (std::size_t i = 0; i < m_sources.size(); ++i)
        if (AudioSource* s = m_sources[i].get()) m_world.guarded(s, "audio", [s] { s->syncVolume(); });
}

void AudioSystem::add(AudioSource& source) { m_sources.emplace_back(&source); }

void AudioSystem::remove(AudioSource& source) {
    // Refs that no longer lead to a source are swept out along with the one asked for.
    const Ref<AudioSource> ref(&source);
    m_sources.erase(std::remove_if(m_sources.begin(), m_sources.end(),
                                   [&](const Ref<AudioSource>& r) { return r == ref || !r; }),
                    m_sources.end());
}

}  // namespace engine
