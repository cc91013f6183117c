#pragma once
// An animation clip. We have no skinned models, so a clip describes a
// small procedural motion the renderer plays on the model (a bob, a sway,
// a lean) and, for root motion, how fast it carries its object. Clip files
// live under assets/animation/ ("clip:player/walk"); a clip is named by the
// last part of its path ("walk"), which is also how animator states and
// clip-list animations refer to it.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class AssetRegistry;
struct LoadError;

// An offset and a turn applied on top of an object's placement.
struct Pose {
    glm::vec3 offset{0.0f};
    glm::vec3 eulerDegrees{0.0f};
    static Pose blend(const Pose& a, const Pose& b, float t);
    bool operator==(const Pose&) const = default;
};

class AnimationClip;

// One clip in what an animator or a clip-list animation plays this frame, for
// a model's skeleton: the state's name (or the clip's, in a clip-list
// animation), its clip file when it has one, how far through it, and its share.
struct PlayingClip {
    std::string_view name;
    const AnimationClip* clip = nullptr;
    float normalizedTime = 0.0f;
    float weight = 0.0f;
};

class AnimationClip {
public:
    struct Motion {
        float bob = 0.0f;    // height of the up-and-down, units
        float sway = 0.0f;   // side-to-side roll, degrees
        float lean = 0.0f;   // constant forward pitch, degrees
        float turn = 0.0f;   // yaw swing, degrees
        float cycles = 1.0f; // motion cycles per play of the clip
    };

    AnimationClip(std::string path, float length = 1.0f, bool loop = true, bool placeholder = false);
    static std::optional<AnimationClip> readFile(const std::filesystem::path& file, std::string path,
                                                 const std::string& displayName, const AssetRegistry& assets,
                                                 std::vector<LoadError>& errors);
    // "player/walk" → "walk".
    static std::string nameOf(std::string_view path);

    const std::string& path() const { return m_path; }
    const std::string& name() const { return m_name; }
    float length() const { return m_length; }
    bool loops() const { return m_loop; }
    bool isPlaceholder() const { return m_placeholder; }
    const Motion& motion() const { return m_motion; }
    // Units per second in the object's own axes, and degrees per second about its up axis.
    const glm::vec3& rootVelocity() const { return m_rootVelocity; }
    float rootTurn() const { return m_rootTurn; }

    // The pose at a normalised time (1 = once through); looping clips wrap, others hold their end.
    Pose sample(float normalizedTime) const;

private:
    std::string m_path;
    std::string m_name;
    float m_length;
    bool m_loop;
    bool m_placeholder;
    Motion m_motion;
    glm::vec3 m_rootVelocity{0.0f};
    float m_rootTurn = 0.0f;
};

}  // namespace engine
