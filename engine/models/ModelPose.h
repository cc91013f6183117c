#pragma once
// A pose of a model: every node's local translation, rotation and scale,
// sampled from the model's clips on the CPU (headless runs and tests read
// joints from it), then the nodes' placements in the model's space and the
// skinning palette the renderer uploads.

#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/ext/quaternion_float.hpp>

#include "engine/models/Model.h"

namespace engine {

struct NodeTransform {
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    glm::mat4 matrix() const;
};

// One clip playing into a blend: which clip, how far into it (seconds), and how much.
struct ClipSample {
    int clip = -1;
    float seconds = 0.0f;
    float weight = 1.0f;
};

class ModelPose {
public:
    ModelPose() = default;
    explicit ModelPose(const Model& model) { reset(model); }

    // Back to the model's rest pose.
    void reset(const Model& model);
    // Writes one clip at a time (seconds, held within the clip) over the nodes it animates.
    void sample(const Model& model, int clip, float seconds);
    // The rest pose with the clips blended by their weights (weights need not sum to 1);
    // nothing with weight, the rest pose.
    void blend(const Model& model, const std::vector<ClipSample>& clips);
    // Placements in the model's space, and the skin palettes (joint matrix x inverse bind).
    void computeMatrices(const Model& model);

    const std::vector<NodeTransform>& local() const { return m_local; }
    std::vector<NodeTransform>& local() { return m_local; }
    const std::vector<glm::mat4>& world() const { return m_world; }
    const glm::mat4& nodeMatrix(int node) const { return m_world[std::size_t(node)]; }
    // The palette of a skin, one matrix per joint, after computeMatrices.
    const std::vector<glm::mat4>& palette(int skin) const { return m_palettes[std::size_t(skin)]; }

private:
    std::vector<NodeTransform> m_local;
    std::vector<NodeTransform> m_scratch;
    std::vector<glm::mat4> m_world;
    std::vector<std::vector<glm::mat4>> m_palettes;
};

// One channel's value at a time in seconds (before the first key: the first; after the last: the last).
glm::vec4 sampleChannel(const ModelChannel& channel, float seconds);

}  // namespace engine
