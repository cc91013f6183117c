/*
 * Keeps one record per sound instead of making any noise. play() appends a record under the next
 * voice id; stop(), setVolume() and update() then write to that record, and a voice counts as
 * playing for as long as endedAt is unset. Queries by clip see only the records from m_firstShown
 * on, while lookups by voice search them all.
 */
#include "engine/audio/RecordingAudioBackend.h"

#include <algorithm>

namespace engine {

VoiceId RecordingAudioBackend::play(const VoiceRequest& request) {
    SoundRecord r;
    r.voice = m_nextVoice++;
    r.clip = request.clip ? request.clip->path() : "";
    r.source = request.source;
    r.time = request.time;
    r.gameTime = request.gameTime;
    r.frame = request.frame;
    r.volume = request.volume;
    r.pitch = request.pitch;
    r.loop = request.loop;
    r.oneShot = request.oneShot;
    r.placeholder = !request.clip || request.clip->isPlaceholder();
    // Pitch changes how long a sound lasts: a 2 second clip at pitch 0.5 takes 4 seconds. The
    // floor of 0.01 keeps a zero or negative pitch from giving an endless or negative length.
    r.length = request.clip ? request.clip->length() / std::max(request.pitch, 0.01f) : 0.0;
    m_records.push_back(std::move(r));
    return m_records.back().voice;
}

SoundRecord* RecordingAudioBackend::find(VoiceId voice) {
    // Voices are handed out in order, so the records are sorted by voice.
    auto it = std::lower_bound(m_records.begin(), m_records.end(), voice,
                               [](const SoundRecord& r, VoiceId v) { return r.voice < v; });
    // lower_bound gives the first record not below the id, which may be a different voice, so the
    // id is compared again. Id 0 and voices dropped by clear() give null.
    return it != m_records.end() && it->voice == voice ? &*it : nullptr;
}

const SoundRecord* RecordingAudioBackend::find(VoiceId voice) const {
    return const_cast<RecordingAudioBackend*>(this)->find(voice);
}

void RecordingAudioBackend::stop(VoiceId voice, double time) {
    // The first end stands: stopping a voice that has already run out changes neither its end time
    // nor its stopped flag.
    if (SoundRecord* r = find(voice); r && !r->endedAt) {
        r->endedAt = time;
        r->stopped = true;
    }
}

void RecordingAudioBackend::setVolume(VoiceId voice, float volume, double time) {
    if (SoundRecord* r = find(voice); r && !r->endedAt) r->volumeChanges.emplace_back(time, volume);
}

bool RecordingAudioBackend::isPlaying(VoiceId voice) const {
    const SoundRecord* r = find(voice);
    return r && !r->endedAt;
}

void RecordingAudioBackend::update(double time) {
    for (auto& r : m_records) {
        // Loops end only through stop(). Other sounds get their exact end, not the time of the
        // update: one started at 1.0 with length 0.5 and seen at 1.6 ended at 1.5.
        if (r.endedAt || r.loop) continue;
        // While paused nothing runs out; a pause long enough to matter is a test's own business.
        if (!m_paused && time >= r.time + r.length) r.endedAt = r.time + r.length;
    }
}

// The pointers lead into m_records, so they hold only until the next play() or clear(), either of
// which may move the records.
std::vector<const SoundRecord*> RecordingAudioBackend::playing() const {
    std::vector<const SoundRecord*> out;
    for (const auto& r : records())
        if (!r.endedAt) out.push_back(&r);
    return out;
}

std::size_t RecordingAudioBackend::count(std::string_view clip) const {
    const auto shown = records();
    return static_cast<std::size_t>(
        std::count_if(shown.begin(), shown.end(), [&](const SoundRecord& r) { return r.clip == clip; }));
}

const SoundRecord* RecordingAudioBackend::last(std::string_view clip) const {
    const auto shown = records();
    // Searched from the back, so the newest match is found first. Like the list from playing(),
    // the result does not outlive the next play() or clear().
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (clip.empty() || it->clip == clip) return &*it;
    return nullptr;
}

void RecordingAudioBackend::clear() {
    // Ended sounds are dropped for good; playing ones stay (unshown) so their voices keep answering.
    std::vector<SoundRecord> kept;
    // Moving them over in order keeps the records sorted by voice, which find() depends on.
    for (auto& r : m_records)
        if (!r.endedAt) kept.push_back(std::move(r));
    m_records = std::move(kept);
    // The list shown starts after the survivors: with two still playing this is 2, and the next
    // sound, at index 2, is the first one shown.
    m_firstShown = m_records.size();
}

}  // namespace engine
