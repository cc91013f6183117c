/*
 * Plays clips through SDL_mixer from a cache of converted sounds, keyed by clip address and pitch.
 * play fetches or converts the sound, starts it on a channel and records the new voice in both
 * directions, channel to voice and voice to channel. The other voice calls go through channelOf,
 * which rejects voices that have lost their channel. update has to be called regularly: it frees
 * the voices of finished channels first, then the sounds whose clip is gone and which no channel
 * uses.
 */
#include "engine/platform/SdlMixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/AlsaMessages.h"

namespace engine::platform {

namespace {
constexpr int kInitialChannels = 32;
}

std::shared_ptr<SdlMixerAudioBackend> SdlMixerAudioBackend::open(std::string& error) {
    // Has to come before the audio subsystem starts, as that is when ALSA prints.
    routeAlsaMessagesToLog();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(48000, AUDIO_S16SYS, 2, 1024) != 0) {
        error = Mix_GetError();
        // No backend object exists yet whose destructor would close the subsystem, so it is undone
        // here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // The device may run at another rate or channel count than requested; conversions must aim at
    // what it really uses.
    Mix_QuerySpec(&rate, &format, &channels);
    Mix_AllocateChannels(kInitialChannels);
    return std::shared_ptr<SdlMixerAudioBackend>(new SdlMixerAudioBackend(rate, format, channels));
}

SdlMixerAudioBackend::SdlMixerAudioBackend(int rate, unsigned short format, int channels)
    : m_rate(rate), m_format(format), m_channels(channels), m_channelOwner(kInitialChannels, 0) {}

SdlMixerAudioBackend::~SdlMixerAudioBackend() {
    // Playback stops before the chunks are freed, and the chunks go before the mixer that plays
    // them closes.
    Mix_HaltChannel(-1);
    for (auto& [key, sound] : m_sounds) Mix_FreeChunk(sound.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SdlMixerAudioBackend::Sound* SdlMixerAudioBackend::soundFor(const std::shared_ptr<const AudioClip>& clip, float pitch) {
    if (!clip || clip->frames() == 0 || clip->channels() <= 0 || clip->sampleRate() <= 0) return nullptr;
    pitch = std::clamp(pitch, 0.05f, 8.0f);
    // Pitch is kept in hundredths, so 1.0 and 1.004 share the key 100 and one converted sound.
    const int pitchKey = int(std::lround(pitch * 100.0f));
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(clip.get()));
    const std::string key = std::string(address) + "@" + std::to_string(pitchKey);
    auto it = m_sounds.find(key);
    if (it != m_sounds.end()) {
        // A new clip can be given the address of one that has died, so a match counts only while
        // its clip still lives. An expired entry is dropped and the clip converted afresh.
        if (!it->second.clip.expired()) return &it->second;
        Mix_FreeChunk(it->second.chunk);
        m_sounds.erase(it);
    }
    // Played back faster by `pitch`: the samples are taken as recorded at that much higher a rate.
    const int sourceRate = std::max(1, int(std::lround(double(clip->sampleRate()) * pitchKey / 100.0)));
    const int sourceChannels = std::min(clip->channels(), 2);
    std::vector<std::int16_t> samples;
    if (clip->channels() > 2) {
        // Keep the first two channels of anything wider.
        samples.reserve(clip->frames() * 2);
        for (std::size_t f = 0; f < clip->frames(); ++f)
            for (int c = 0; c < 2; ++c) samples.push_back(clip->samples()[f * std::size_t(clip->channels()) + std::size_t(c)]);
    } else {
        samples = clip->samples();
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(sourceChannels), sourceRate, m_format, Uint8(m_channels), m_rate) < 0)
        return nullptr;
    Sound sound;
    sound.clip = clip;
    const int bytes = int(samples.size() * sizeof(std::int16_t));
    // SDL converts in place, and len_mult says how many times the input size the buffer may need
    // on the way.
    sound.pcm.resize(std::size_t(bytes) * std::size_t(std::max(1, cvt.len_mult)));
    std::memcpy(sound.pcm.data(), samples.data(), std::size_t(bytes));
    if (cvt.needed) {
        cvt.len = bytes;
        cvt.buf = sound.pcm.data();
        if (SDL_ConvertAudio(&cvt) != 0) return nullptr;
        sound.pcm.resize(std::size_t(cvt.len_cvt));
    } else {
        sound.pcm.resize(std::size_t(bytes));
    }
    // The chunk points into pcm without copying it, so pcm must not be resized from here on.
    // Moving the sound into the map keeps the vector's buffer, and with it the pointer.
    sound.chunk = Mix_QuickLoad_RAW(sound.pcm.data(), Uint32(sound.pcm.size()));
    if (!sound.chunk) return nullptr;
    return &m_sounds.emplace(key, std::move(sound)).first->second;
}

double SdlMixerAudioBackend::convertedSeconds(const std::shared_ptr<const AudioClip>& clip, float pitch) {
    Sound* sound = soundFor(clip, pitch);
    if (!sound) return 0.0;
    const int frameBytes = SDL_AUDIO_BITSIZE(m_format) / 8 * m_channels;
    // A one-second 44100 Hz clip at pitch 1.5 is read as 66150 Hz. On a 48000 Hz device that makes
    // about 32000 frames, or 0.67 seconds.
    return double(sound->pcm.size()) / double(frameBytes) / double(m_rate);
}

VoiceId SdlMixerAudioBackend::play(const VoiceRequest& request) {
    Sound* sound = soundFor(request.clip, request.pitch);
    if (!sound) return 0;
    int channel = Mix_PlayChannel(-1, sound->chunk, request.loop ? -1 : 0);
    if (channel < 0) {
        // Every channel is busy: make room rather than drop the sound.
        const int more = int(m_channelOwner.size()) * 2;
        // Doubles the channels, say from 32 to 64; the added ones start without an owner.
        Mix_AllocateChannels(more);
        m_channelOwner.resize(std::size_t(more), 0);
        channel = Mix_PlayChannel(-1, sound->chunk, request.loop ? -1 : 0);
        if (channel < 0) return 0;
    }
    if (std::size_t(channel) >= m_channelOwner.size()) m_channelOwner.resize(std::size_t(channel) + 1, 0);
    Mix_Volume(channel, int(std::lround(std::clamp(request.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    // Pausing stopped only the channels active at that time, so a sound started later needs its
    // own pause.
    if (m_paused) Mix_Pause(channel);
    const VoiceId voice = m_nextVoice++;
    // A sound may have ended since the last update, leaving its voice on this channel. Forgetting
    // it stops the old id from lingering in the map.
    if (VoiceId previous = m_channelOwner[std::size_t(channel)]) m_voiceChannel.erase(previous);
    m_channelOwner[std::size_t(channel)] = voice;
    m_voiceChannel[voice] = channel;
    return voice;
}

int SdlMixerAudioBackend::channelOf(VoiceId voice) const {
    auto it = m_voiceChannel.find(voice);
    if (it == m_voiceChannel.end()) return -1;
    // Both records must agree, so an old voice cannot control the sound that took over its
    // channel.
    return m_channelOwner[std::size_t(it->second)] == voice ? it->second : -1;
}

void SdlMixerAudioBackend::stop(VoiceId voice, double) {
    const int channel = channelOf(voice);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    m_channelOwner[std::size_t(channel)] = 0;
    m_voiceChannel.erase(voice);
}

void SdlMixerAudioBackend::setVolume(VoiceId voice, float volume, double) {
    const int channel = channelOf(voice);
    if (channel >= 0) Mix_Volume(channel, int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

bool SdlMixerAudioBackend::isPlaying(VoiceId voice) const {
    const int channel = channelOf(voice);
    // SDL_mixer counts a paused channel as playing, so pausing does not end a voice.
    return channel >= 0 && Mix_Playing(channel) != 0;
}

int SdlMixerAudioBackend::mixerVolume(VoiceId voice) const {
    const int channel = isPlaying(voice) ? channelOf(voice) : -1;
    // A volume of -1 asks for the current value without changing it.
    return channel < 0 ? -1 : Mix_Volume(channel, -1);
}

void SdlMixerAudioBackend::update(double) {
    // Channels that finished by themselves give up their voice.
    for (std::size_t c = 0; c < m_channelOwner.size(); ++c) {
        if (m_channelOwner[c] && !Mix_Playing(int(c))) {
            m_voiceChannel.erase(m_channelOwner[c]);
            m_channelOwner[c] = 0;
        }
    }
    for (auto it = m_sounds.begin(); it != m_sounds.end();) {
        // A sound can outlive its clip while a channel plays it. The owner is checked as well,
        // because Mix_GetChunk can still return the last chunk of a channel that has finished.
        bool inUse = false;
        for (std::size_t c = 0; c < m_channelOwner.size() && !inUse; ++c)
            inUse = m_channelOwner[c] && Mix_GetChunk(int(c)) == it->second.chunk;
        if (it->second.clip.expired() && !inUse) {
            Mix_FreeChunk(it->second.chunk);
            it = m_sounds.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlMixerAudioBackend::setPaused(bool paused) {
    m_paused = paused;
    if (paused) Mix_Pause(-1);
    else Mix_Resume(-1);
}

}  // namespace engine::platform
