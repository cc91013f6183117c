#pragma once
// A glTF 2.0 model as the engine keeps it: meshes of one or more
// primitives, materials, a node hierarchy, skins and animation clips.
// Everything is converted to the engine's left-handed axes when the file is
// read (glTF's +X is mirrored), so a model exported facing glTF's +Z faces
// the engine's forward +Z with its right along +X.
//
// A model is read once and never changes; the poses of a character live in
// ModelPose, beside it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/ext/quaternion_float.hpp>

namespace engine {

struct ModelPrimitive {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;     // one per position
    std::vector<glm::vec2> uvs;         // empty, or one per position; v from the image's bottom
    std::vector<glm::u16vec4> joints;   // empty (rigid), or one per position: indices into the skin's joints
    std::vector<glm::vec4> weights;     // beside joints; each sums to 1
    std::vector<std::uint32_t> indices; // triangles, wound so (b - a) x (c - a) points out
    int material = -1;                  // -1: plain white
    glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
    bool skinned() const { return !joints.empty(); }
};

struct ModelMesh {
    std::string name;
    std::vector<ModelPrimitive> primitives;
};

struct ModelImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // bottom row first, like the engine's textures
};

struct ModelMaterial {
    std::string name;
    glm::vec4 baseColour{1.0f};
    glm::vec3 emission{0.0f};
    int image = -1;         // the base colour texture, -1: none
    bool blended = false;   // alpha mode BLEND
    bool unlit = false;     // KHR_materials_unlit
};

struct ModelNode {
    std::string name;
    std::string path;  // names from the root, joined by '/'
    int parent = -1;
    std::vector<int> children;
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    int mesh = -1;
    int skin = -1;
};

struct ModelSkin {
    std::string name;
    std::vector<int> joints;               // node indices
    std::vector<glm::mat4> inverseBind;    // one per joint
};

enum class KeyInterpolation { Linear, Step };
enum class ChannelPath { Translation, Rotation, Scale };

struct ModelChannel {
    int node = -1;
    ChannelPath path = ChannelPath::Translation;
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    std::vector<float> times;        // seconds, rising
    std::vector<glm::vec4> values;   // xyz (translation, scale) or a quaternion as x, y, z, w
};

struct ModelClip {
    std::string name;
    float duration = 0.0f;  // the last key of any channel
    std::vector<ModelChannel> channels;
};

// What the loader refuses, and why: each error names the file and the place in it.
struct ModelLimits {
    static constexpr std::size_t kMaxFileBytes = 32u << 20;
    static constexpr int kMaxJointsPerSkin = 48;  // the skinning shader's palette
    static constexpr std::size_t kMaxNodes = 4096;
    static constexpr std::size_t kMaxVerticesPerPrimitive = 1u << 20;
    static constexpr int kMaxImageSide = 2048;
};

class Model {
public:
    // Reads a .glb file. On failure: nothing, and one error line such as
    // "assets/models/cars/police.glb: accessor 3: reads past the end of buffer view 2".
    static std::shared_ptr<const Model> readFile(const std::filesystem::path& file, const std::string& displayName,
                                                 std::string& error);
    // The same for bytes already in memory; `displayName` names them in errors.
    static std::shared_ptr<const Model> readBytes(const std::uint8_t* bytes, std::size_t size,
                                                  const std::string& displayName, std::string& error);

    const std::string& name() const { return m_name; }
    const std::vector<ModelNode>& nodes() const { return m_nodes; }
    const std::vector<ModelMesh>& meshes() const { return m_meshes; }
    const std::vector<ModelMaterial>& materials() const { return m_materials; }
    const std::vector<ModelImage>& images() const { return m_images; }
    const std::vector<ModelSkin>& skins() const { return m_skins; }
    const std::vector<ModelClip>& clips() const { return m_clips; }
    // Nodes in an order where every parent comes before its children.
    const std::vector<int>& order() const { return m_order; }

    // A node by its path from the root ("PoliceCar/door_L"), or by its bare
    // name when exactly one node has it ("hand.R"). -1 when there is none.
    int findNode(std::string_view path) const;
    int findClip(std::string_view name) const;
    std::vector<std::string> clipNames() const;
    bool hasSkeleton() const { return !m_skins.empty(); }

    // The rest pose's bounds, in the model's own space.
    glm::vec3 boundsMin() const { return m_boundsMin; }
    glm::vec3 boundsMax() const { return m_boundsMax; }

private:
    friend class GltfReader;
    std::string m_name;
    std::vector<ModelNode> m_nodes;
    std::vector<ModelMesh> m_meshes;
    std::vector<ModelMaterial> m_materials;
    std::vector<ModelImage> m_images;
    std::vector<ModelSkin> m_skins;
    std::vector<ModelClip> m_clips;
    std::vector<int> m_order;
    glm::vec3 m_boundsMin{0.0f}, m_boundsMax{0.0f};
};

}  // namespace engine
