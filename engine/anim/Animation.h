#pragma once
// Clip-list animation: a model's clips by name, played outright or
// cross-faded, each with its own speed. The older characters (the enemies,
// the fleeing suspects) are animated this way rather than by a state machine.
//
// Playing a clip that is already playing keeps its time; a clip that does
// not loop stops by itself at its end. Unknown clip names are a warning,
// once per name for each component.

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Asset.h"
#include "engine/core/Component.h"

namespace engine {

struct AnimationState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    float speed = 1.0f;
    float time = 0.0f;  // seconds into the clip
    float weight = 0.0f;
    bool enabled = false;  // playing
    float length() const { return clip ? clip->length() : 1.0f; }
    float normalizedTime() const { return time / length(); }

private:
    friend class Animation;
    float targetWeight = 0.0f;
    float fadeRate = 0.0f;  // weight per second while fading
};

class Animation : public Component {
public:
    std::vector<AnimationClipAsset> Clips;
    AnimationClipAsset Clip;  // the default clip; empty: the first of Clips
    bool PlayAutomatically = true;

    void onEnable() override;
    void onDisable() override;

    // Plays the default clip, or a clip by name, at full weight and stops the others. False for an unknown name.
    bool play();
    bool play(std::string_view clip);
    // Fades `clip` in and every other clip out over `seconds`.
    void crossFade(std::string_view clip, float seconds = 0.3f);
    void stop();
    void stop(std::string_view clip);
    bool isPlaying() const;
    bool isPlaying(std::string_view clip) const;

    // A clip's state by name; null (with a warning) for an unknown name.
    AnimationState* state(std::string_view clip);
    // Sets a clip's playback speed; it keeps it across plays.
    void setSpeed(std::string_view clip, float speed);
    float speed(std::string_view clip);
    std::vector<std::string> clipNames();
    // The playing clip with the most weight, or "".
    std::string currentClip() const;

    Pose pose() const;
    // The clips playing with their weights, for a skinned model.
    void playingClips(std::vector<PlayingClip>& out) const;
    // One step on game time (the animation system calls this).
    void advance(float dt);

private:
    void bind();
    AnimationState* find(std::string_view clip, const char* what);
    std::vector<AnimationState> m_states;
    bool m_bound = false;
    std::set<std::string> m_warned;
};

}  // namespace engine
