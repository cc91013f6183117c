#pragma once
// An animator's state machine, read from assets/animators/NAME.json:
// named parameters (bool, int, float, trigger), and layers, each with its
// states (a clip and a speed), a default state and transitions on
// parameters. docs/components-presentation.md shows the file format.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

class AssetRegistry;
struct LoadError;

enum class AnimatorParameterType { Bool, Int, Float, Trigger };
const char* animatorParameterTypeName(AnimatorParameterType type);

struct AnimatorParameterDef {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultValue = 0.0f;  // bools and triggers as 0 or 1
};

enum class ConditionOp { IsTrue, IsFalse, Greater, Less, Equals, NotEquals, TriggerSet };

struct AnimatorCondition {
    int parameter = -1;
    ConditionOp op = ConditionOp::IsTrue;
    float threshold = 0.0f;
};

struct AnimatorTransitionDef {
    static constexpr int kAnyState = -1;
    int from = kAnyState;
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    float duration = 0.0f;   // seconds of cross-fade
    float exitTime = -1.0f;  // normalised time the source must reach first; negative: none
    bool canTransitionToSelf = false;
};

struct AnimatorStateDef {
    std::string name;
    std::string clipPath;  // empty: no clip (a one-second still)
    std::shared_ptr<const AnimationClip> clip;
    float speed = 1.0f;
};

struct AnimatorLayerDef {
    std::string name;
    float weight = 1.0f;
    int defaultState = 0;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransitionDef> transitions;
};

class AnimatorController {
public:
    explicit AnimatorController(std::string path = "", bool placeholder = false);
    // Reads a file; clips are named by path and linked by whoever loads it.
    static std::optional<AnimatorController> readFile(const std::filesystem::path& file, std::string path,
                                                      const std::string& displayName, const AssetRegistry& assets,
                                                      std::vector<LoadError>& errors);

    const std::string& path() const { return m_path; }
    bool isPlaceholder() const { return m_placeholder; }
    const std::vector<AnimatorParameterDef>& parameters() const { return m_parameters; }
    std::vector<AnimatorLayerDef>& layers() { return m_layers; }
    const std::vector<AnimatorLayerDef>& layers() const { return m_layers; }
    int parameterIndex(std::string_view name) const;
    int stateIndex(int layer, std::string_view name) const;
    int layerIndex(std::string_view name) const;

private:
    std::string m_path;
    bool m_placeholder;
    std::vector<AnimatorParameterDef> m_parameters;
    std::vector<AnimatorLayerDef> m_layers;
};

}  // namespace engine
