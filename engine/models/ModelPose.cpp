/*
 * Turns a model's keyed clips into node transforms and then into matrices. sample or blend fills
 * m_local from the channels, and computeMatrices derives m_world and then the palettes from it, so
 * the matrices keep their old values until computeMatrices runs again after a change of pose.
 * sample writes over whatever pose is there, while blend starts from the rest pose and uses
 * m_scratch as the second pose to mix from.
 */
#include "engine/models/ModelPose.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

glm::mat4 NodeTransform::matrix() const {
    // A point is scaled first, then turned, then moved, so the scale runs along the node's own
    // axes and leaves the translation alone.
    return glm::translate(glm::mat4(1.0f), translation) * glm::mat4_cast(rotation) * glm::scale(glm::mat4(1.0f), scale);
}

namespace {
// glm's constructor takes w first, while the keys hold it last.
glm::quat toQuat(const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); }
glm::vec4 fromQuat(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }

// The shorter way round, normalised: blending quaternions by weight.
glm::quat nlerp(const glm::quat& a, glm::quat b, float t) {
    // q and -q are the same rotation; flipping the sign of one keeps the mix on the shorter arc.
    if (glm::dot(a, b) < 0.0f) b = -b;
    return glm::normalize(glm::quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                                    a.z + (b.z - a.z) * t));
}
}  // namespace

glm::vec4 sampleChannel(const ModelChannel& channel, float seconds) {
    const auto& times = channel.times;
    const auto& values = channel.values;
    if (times.empty()) return glm::vec4(0.0f);
    if (seconds <= times.front()) return values.front();
    // Past these two returns the time lies strictly between the first and last key, so upper_bound
    // finds neither end and k is a valid index. With keys at 0, 1 and 2 and a time of 1.5 it finds
    // index 2, so k is 1 and t is 0.5.
    if (seconds >= times.back()) return values.back();
    // The key at or before the time.
    const std::size_t k = std::size_t(std::upper_bound(times.begin(), times.end(), seconds) - times.begin()) - 1;
    if (channel.interpolation == KeyInterpolation::Step || k + 1 >= times.size()) return values[k];
    const float span = times[k + 1] - times[k];
    const float t = span > 0.0f ? (seconds - times[k]) / span : 0.0f;
    if (channel.path == ChannelPath::Rotation) {
        glm::quat a = toQuat(values[k]), b = toQuat(values[k + 1]);
        if (glm::dot(a, b) < 0.0f) b = -b;
        return fromQuat(glm::normalize(glm::slerp(a, b, t)));
    }
    return glm::mix(values[k], values[k + 1], t);
}

void ModelPose::reset(const Model& model) {
    const auto& nodes = model.nodes();
    m_local.resize(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
        m_local[i] = NodeTransform{nodes[i].translation, nodes[i].rotation, nodes[i].scale};
}

void ModelPose::sample(const Model& model, int clip, float seconds) {
    if (clip < 0 || std::size_t(clip) >= model.clips().size()) return;
    // Only the node count is compared: a pose taken to another model with as many nodes needs a
    // reset first.
    if (m_local.size() != model.nodes().size()) reset(model);
    for (const ModelChannel& ch : model.clips()[std::size_t(clip)].channels) {
        const glm::vec4 v = sampleChannel(ch, seconds);
        NodeTransform& n = m_local[std::size_t(ch.node)];
        switch (ch.path) {
            case ChannelPath::Translation: n.translation = glm::vec3(v); break;
            case ChannelPath::Rotation: n.rotation = toQuat(v); break;
            case ChannelPath::Scale: n.scale = glm::vec3(v); break;
        }
    }
}

void ModelPose::blend(const Model& model, const std::vector<ClipSample>& clips) {
    reset(model);
    float total = 0.0f;
    for (const ClipSample& c : clips) {
        if (c.weight <= 0.0f || c.clip < 0 || std::size_t(c.clip) >= model.clips().size()) continue;
        // Each clip is sampled over the rest pose, then mixed in by its share of the weight so far.
        m_scratch.assign(m_local.size(), NodeTransform{});
        const auto& nodes = model.nodes();
        for (std::size_t i = 0; i < nodes.size(); ++i)
            m_scratch[i] = NodeTransform{nodes[i].translation, nodes[i].rotation, nodes[i].scale};
        // sample writes to m_local, so the rest copy is swapped in for the call; afterwards
        // m_scratch holds the clip and m_local the blend so far.
        std::swap(m_scratch, m_local);
        sample(model, c.clip, c.seconds);
        std::swap(m_scratch, m_local);
        total += c.weight;
        // Dividing by the running total gives every clip its due share in one pass: weights 1, 1
        // and 2 give t of 1, 1/2 and 1/2, which leaves shares of 1/4, 1/4 and 1/2. The first clip
        // has t = 1 and so replaces the rest pose entirely.
        const float t = c.weight / total;
        if (t >= 1.0f) {
            m_local = m_scratch;
            continue;
        }
        for (std::size_t i = 0; i < m_local.size(); ++i) {
            m_local[i].translation = glm::mix(m_local[i].translation, m_scratch[i].translation, t);
            m_local[i].rotation = nlerp(m_local[i].rotation, m_scratch[i].rotation, t);
            m_local[i].scale = glm::mix(m_local[i].scale, m_scratch[i].scale, t);
        }
    }
}

void ModelPose::computeMatrices(const Model& model) {
    const auto& nodes = model.nodes();
    if (m_local.size() != nodes.size()) reset(model);
    m_world.resize(nodes.size());
    // Parents come first in this order, so a parent's matrix is already this pose's when a child
    // multiplies by it.
    for (int n : model.order()) {
        const glm::mat4 local = m_local[std::size_t(n)].matrix();
        const int parent = nodes[std::size_t(n)].parent;
        m_world[std::size_t(n)] = parent < 0 ? local : m_world[std::size_t(parent)] * local;
    }
    m_palettes.resize(model.skins().size());
    for (std::size_t s = 0; s < model.skins().size(); ++s) {
        const ModelSkin& skin = model.skins()[s];
        auto& palette = m_palettes[s];
        palette.resize(skin.joints.size());
        for (std::size_t j = 0; j < skin.joints.size(); ++j)
            palette[j] = m_world[std::size_t(skin.joints[j])] * skin.inverseBind[j];
    }
}

}  // namespace engine
