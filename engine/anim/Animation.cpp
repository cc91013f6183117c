/*
 * Plays named clips on one object and mixes those that overlap. The clip assets become a list of
 * states once, on first need, and playing, cross-fading and stopping only edit those states' time,
 * weight and fade settings. Advancing then moves times and weights on, and the pose is read from
 * the result, so a change shows once the pose is next sampled. While enabled, the component is
 * enrolled with the world's animation system.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace engine {

// The isPlaying test matters on a second enable: disabling leaves the states alone, so a clip that
// was under way carries on from its old time instead of being replaced by the default one.
void Animation::onEnable() {
    bind();
    animation(world()).add(*this);
    if (PlayAutomatically && !isPlaying()) play();
}

void Animation::onDisable() { animation(world()).remove(*this); }

// Runs once, so later edits to Clip or Clips have no effect. The list does not grow after this,
// which keeps the pointers handed out by find() and state() valid.
void Animation::bind() {
    if (m_bound) return;
    m_bound = true;
    auto& system = animation(world());
    auto addClip = [&](const AnimationClipAsset& asset) {
        if (asset.empty()) return;
        const std::string name = AnimationClip::nameOf(asset.path);
        // The first asset with a given name wins. Listing the default clip again in Clips
        // therefore adds no second state.
        for (const auto& s : m_states)
            if (s.name == name) return;
        AnimationState s;
        s.name = name;
        s.clip = system.clip(asset);
        m_states.push_back(std::move(s));
    };
    // Clip goes first because play() without a name starts the front state. If Clip is empty, the
    // first usable entry of Clips takes that place.
    addClip(Clip);
    for (const auto& c : Clips) addClip(c);
}

AnimationState* Animation::find(std::string_view clip, const char* what) {
    bind();
    for (auto& s : m_states)
        if (s.name == clip) return &s;
    // The set remembers names already reported, so a call repeated every frame with a wrong name
    // logs one warning per component, worded for whichever caller came first.
    if (m_warned.insert(std::string(clip)).second)
        Log::warning("Animation on \"" + object().path() + "\": " + what + ": no clip \"" + std::string(clip) + "\"");
    return nullptr;
}

bool Animation::play() {
    bind();
    if (m_states.empty()) return false;
    return play(m_states.front().name);
}

// A hard cut: every other clip stops at once and this one gets full weight. If it is already
// running it keeps its time, so repeated calls do not restart it.
bool Animation::play(std::string_view clip) {
    AnimationState* target = find(clip, "playing");
    if (!target) return false;
    for (auto& s : m_states) {
        if (&s == target) continue;
        s.enabled = false;
        s.weight = s.targetWeight = 0.0f;
        s.time = 0.0f;
    }
    if (!target->enabled) target->time = 0.0f;
    target->enabled = true;
    target->weight = target->targetWeight = 1.0f;
    target->fadeRate = 0.0f;
    return true;
}

void Animation::crossFade(std::string_view clip, float seconds) {
    AnimationState* target = find(clip, "cross-fading");
    if (!target) return;
    if (seconds <= 0.0f) {
        play(clip);
        return;
    }
    // A fade of 0.25 s gives a rate of 4 per second, so a full swing from 0 to 1 takes the whole
    // time and a clip already at 0.5 gets there in half of it.
    const float rate = 1.0f / seconds;
    for (auto& s : m_states) {
        if (&s == target || !s.enabled) continue;
        s.targetWeight = 0.0f;
        s.fadeRate = rate;
    }
    // A clip that is still running, perhaps on its way out, keeps its time and weight and rises
    // from there, which avoids a jump.
    if (!target->enabled) {
        target->enabled = true;
        target->time = 0.0f;
        target->weight = 0.0f;
    }
    target->targetWeight = 1.0f;
    target->fadeRate = rate;
}

void Animation::stop() {
    bind();
    for (auto& s : m_states) {
        s.enabled = false;
        s.weight = s.targetWeight = 0.0f;
        s.time = 0.0f;
    }
}

void Animation::stop(std::string_view clip) {
    if (AnimationState* s = find(clip, "stopping")) {
        s->enabled = false;
        s->weight = s->targetWeight = 0.0f;
        s->time = 0.0f;
    }
}

bool Animation::isPlaying() const {
    return std::any_of(m_states.begin(), m_states.end(), [](const AnimationState& s) { return s.enabled; });
}

// Being const, this neither binds nor warns: an unknown name, or a call before binding, gives
// false.
bool Animation::isPlaying(std::string_view clip) const {
    for (const auto& s : m_states)
        if (s.name == clip) return s.enabled;
    return false;
}

AnimationState* Animation::state(std::string_view clip) { return find(clip, "reading a clip"); }

void Animation::setSpeed(std::string_view clip, float speed) {
    if (AnimationState* s = find(clip, "setting a clip's speed")) s->speed = speed;
}

float Animation::speed(std::string_view clip) {
    AnimationState* s = find(clip, "reading a clip's speed");
    return s ? s->speed : 0.0f;
}

std::vector<std::string> Animation::clipNames() {
    bind();
    std::vector<std::string> names;
    for (const auto& s : m_states) names.push_back(s.name);
    return names;
}

// The target weight is compared first, so during a cross-fade this names the incoming clip even
// while its weight is still small. A full tie goes to the earlier state.
std::string Animation::currentClip() const {
    const AnimationState* best = nullptr;
    for (const auto& s : m_states)
        if (s.enabled && (!best || s.targetWeight > best->targetWeight ||
                          (s.targetWeight == best->targetWeight && s.weight > best->weight)))
            best = &s;
    return best ? best->name : "";
}

void Animation::advance(float dt) {
    for (auto& s : m_states) {
        if (!s.enabled) continue;
        s.time += dt * s.speed;
        if (s.time >= s.length()) {
            // With a length of 2, a looping clip at 2.1 wraps to 0.1, keeping the overshoot. A
            // clip that does not loop, or a state without one, ends here and drops its weight at
            // once, even in mid-fade.
            if (s.clip && s.clip->loops()) {
                s.time = std::fmod(s.time, s.length());
            } else {
                s.enabled = false;
                s.weight = s.targetWeight = 0.0f;
                s.time = 0.0f;
                continue;
            }
        }
        if (s.weight != s.targetWeight) {
            const float step = s.fadeRate * dt;
            // Clamping makes the weight land exactly on its target, which the inequality test
            // above relies on: 0.9 with a step of 0.2 becomes 1.0, not 1.1.
            s.weight = s.weight < s.targetWeight ? std::min(s.targetWeight, s.weight + step)
                                                 : std::max(s.targetWeight, s.weight - step);
            // The target is tested too, because a clip just starting to fade in may also have zero
            // weight and must stay enabled.
            if (s.weight <= 0.0f && s.targetWeight <= 0.0f) {
                s.enabled = false;
                s.time = 0.0f;
            }
        }
    }
}

Pose Animation::pose() const {
    Pose result;
    float total = 0.0f;
    for (const auto& s : m_states) {
        if (!s.enabled || s.weight <= 0.0f) continue;
        const Pose p = s.clip ? s.clip->sample(s.normalizedTime()) : Pose{};
        total += s.weight;
        // Dividing by the running total gives each clip its share, so weights need not add up to
        // 1. With 0.6 and 0.2, the first blend uses 1 and the second 0.25, leaving a mix of 75 to
        // 25.
        result = Pose::blend(result, p, s.weight / total);
    }
    return result;
}

// Uses the same test as pose(), so the list matches what is mixed. The clip pointers are borrowed
// from the states and must not be kept beyond this component.
void Animation::playingClips(std::vector<PlayingClip>& out) const {
    out.clear();
    for (const auto& s : m_states)
        if (s.enabled && s.weight > 0.0f) out.push_back({s.name, s.clip.get(), s.normalizedTime(), s.weight});
}

VELMORRA_REGISTER(Animation) {
    type.field("Clips", &Animation::Clips);
    type.field("Clip", &Animation::Clip);
    type.field("PlayAutomatically", &Animation::PlayAutomatically);
}

}  // namespace engine
