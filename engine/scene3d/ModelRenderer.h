#pragma once
// Shows a glTF model ("model:PATH", assets/models/PATH.glb) at its object's
// placement. A model with clips follows the nearest Animator or clip-list
// Animation on its object or above it: each playing state (or clip) plays
// the model's clip of the same name, or failing that the clip named by the
// state's clip file, with the same cross-fades, layer weights and speeds.
// A model that has none of the playing clips, or no clips at all, shows the
// clips' procedural motion on its whole body instead, as built-in meshes do.
//
// Nodes are addressed by path from the model's root ("PoliceCar/door_L")
// or by a name only one node has ("hand.R"): game code reads where a node
// is, and turns nodes (wheels, doors) on top of the pose.

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/ext/quaternion_float.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/models/ModelPose.h"
#include "engine/scene3d/Material.h"

namespace engine {

// Draws the model's material `Slot` with an engine material instead, shared
// with everything that names it (the police car's body, whose livery the
// level controller swaps).
struct ModelMaterialSlot {
    std::string Slot;
    MaterialAsset Material;
    template <class B>
    static void reflect(B& r) {
        r.field("Slot", &ModelMaterialSlot::Slot);
        r.field("Material", &ModelMaterialSlot::Material);
    }
};

class ModelRenderer : public Component {
public:
    ModelAsset ModelFile;  // "Model" in scene files
    std::vector<ModelMaterialSlot> Materials;

    void onEnable() override;
    void onDisable() override;

    // Null when the file is missing or broken (a warning says which).
    std::shared_ptr<const Model> model();
    void setModel(const ModelAsset& asset);

    // The pose of this frame: sampled once per frame, on demand or by the 3D system's step.
    const ModelPose& pose();
    // Re-samples now (tests step time and read joints at once).
    void updatePose();
    // Whether the model's own clips drive it this frame (else the procedural motion does).
    bool playsClips();
    // The names of the model clips playing, with their weights.
    const std::vector<ClipSample>& playing();

    // A node index by path or unique name; -1 with a warning (once per name) when there is none.
    int node(std::string_view path);
    // A node's placement in the world, with the pose and the object's placement.
    glm::mat4 nodeWorldMatrix(int node);
    glm::vec3 nodePosition(std::string_view path);
    // Turns a node by `rotation` on top of whatever the pose gives it, until cleared.
    void setNodeTurn(std::string_view path, const glm::quat& rotation);
    void clearNodeTurns();
    // Hides a node and everything under it (drawn at zero size, shadows too) until shown again; a model
    // without that node is left as it is, quietly, so one call serves every car. True when the node exists.
    bool setNodeHidden(std::string_view path, bool hidden);

    // The engine material a model material is drawn with (its slot override, or the
    // material made from the model's own colours and texture).
    std::shared_ptr<const Material> materialFor(int modelMaterial);
    // Draws every part of the model with `material` instead until cleared (null):
    // a silhouette or highlight, and what tests paint a model with to find its pixels.
    void setMaterialOverride(std::shared_ptr<const Material> material) { m_override = std::move(material); }

private:
    void bind();
    void warnOnce(const std::string& key, const std::string& message);
    std::shared_ptr<const Model> m_model;
    bool m_bound = false;
    std::vector<std::shared_ptr<const Material>> m_materials;  // per model material
    std::shared_ptr<const Material> m_override;
    ModelPose m_pose;
    std::uint64_t m_poseFrame = ~std::uint64_t(0);
    bool m_playsClips = false;
    std::vector<ClipSample> m_playing;
    std::vector<PlayingClip> m_sourceClips;
    std::vector<std::pair<int, glm::quat>> m_turns;
    std::vector<int> m_hidden;  // nodes drawn at zero size
    std::set<std::string> m_warned;
};

}  // namespace engine
