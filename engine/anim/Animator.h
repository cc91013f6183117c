#pragma once
// Drives a model from a state machine asset (assets/animators/): parameters
// set by name, states played by name, layers with weights, a playback speed
// and a root-motion switch. Everything it does is readable back, which is
// how tests see what the game asked of a character.
//
// A disabled animator holds: its state, times and parameters stay as they
// are until it is enabled again. Game time drives it, so a time scale of 0
// freezes it too. Unknown parameter, state or layer names are a warning,
// once per name for each animator.

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Asset.h"
#include "engine/core/Component.h"

namespace engine {

class Animator : public Component {
public:
    AnimatorControllerAsset Controller;
    float Speed = 1.0f;
    bool ApplyRootMotion = false;

    void onEnable() override;
    void onDisable() override;

    // --- Parameters -----------------------------------------------------------
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name);
    void setInteger(std::string_view name, int value);
    int getInteger(std::string_view name);
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name);
    // A trigger stays set until a transition that tests it fires.
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool hasParameter(std::string_view name);

    // --- States ---------------------------------------------------------------
    // Switches to a state at once, without blending. Layer -1: the first layer that has the state.
    void play(std::string_view state, int layer = -1, float normalizedTime = 0.0f);
    // Blends into a state over `seconds`.
    void crossFade(std::string_view state, float seconds, int layer = -1);
    // The state playing on a layer (during a transition, the one being left); "" without a controller.
    const std::string& currentState(int layer = 0);
    bool isInState(std::string_view state, int layer = 0);
    // The state being blended into, or "" when the layer is not in a transition.
    const std::string& nextState(int layer = 0);
    bool isInTransition(int layer = 0);
    // How far through the current state: 1 = once through its clip.
    float normalizedTime(int layer = 0);

    // --- Layers ---------------------------------------------------------------
    int layerCount();
    int layerIndex(std::string_view name);
    float layerWeight(int layer);
    void setLayerWeight(int layer, float weight);

    void setController(const AnimatorControllerAsset& asset);
    const AnimatorController* controller();

    // --- What the renderer and the root motion see ------------------------------
    Pose pose();
    // The states playing on every layer with their shares (cross-fades and layer weights
    // folded in), for a skinned model to sample its own clips by the same names.
    void playingClips(std::vector<PlayingClip>& out);
    // How far root motion moved the object in the last step (world space).
    const glm::vec3& lastRootMotion() const { return m_lastRootMotion; }

    // One step on game time (the animation system calls this).
    void advance(float dt);

private:
    struct LayerState {
        int state = -1;
        float time = 0.0f;  // normalised
        int next = -1;
        float nextTime = 0.0f;
        float elapsed = 0.0f;
        float duration = 0.0f;
        float weight = 1.0f;
    };
    void bind();
    int parameter(std::string_view name, AnimatorParameterType wanted);
    int resolveLayer(int layer, const char* what);
    int findState(std::string_view name, int& layer);
    void startTransition(LayerState& s, int to, float duration);
    bool conditionsHold(const AnimatorTransitionDef& t) const;
    void consumeTriggers(const AnimatorTransitionDef& t);
    void evaluate(int layer);
    float stateLength(int layer, int state) const;
    Pose statePose(int layer, int state, float time) const;
    void warnOnce(const std::string& key, const std::string& message);

    std::shared_ptr<const AnimatorController> m_controller;
    bool m_bound = false;
    std::vector<float> m_values;
    std::vector<LayerState> m_layers;
    std::set<std::string> m_warned;
    glm::vec3 m_lastRootMotion{0.0f};
};

}  // namespace engine
