/*
 * Binds a model file to its materials and produces one pose per frame from whatever animation
 * drives the object. Public calls go through `bind()`, which loads once, and pose readers go
 * through `pose()`, which samples again only when `m_poseFrame` differs from the current frame.
 * Turns and hidden nodes are stored as node indices and laid over the sampled pose, so changing
 * them invalidates that frame number. The second half registers offline checks that apply the same
 * clip-name matching to scene data without running it.
 */
#include "engine/scene3d/ModelRenderer.h"

#include <cmath>
#include <map>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/AssetRegistry.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/AssetFiles.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/scene3d/Scene3DSystem.h"

namespace engine {

void ModelRenderer::onEnable() {
    bind();
    scene3d(world()).add(*this);
}

void ModelRenderer::onDisable() { scene3d(world()).remove(*this); }

// The set's insert succeeds only for a new key, so a call repeated each frame logs once.
// `setModel` empties the set, letting a new model report its own problems.
void ModelRenderer::warnOnce(const std::string& key, const std::string& message) {
    if (m_warned.insert(key).second) Log::warning("ModelRenderer on \"" + object().path() + "\": " + message);
}

void ModelRenderer::bind() {
    if (m_bound) return;
    // Set before the lookup, so a model that fails to load is not requested again on every call.
    // Only `setModel` clears it; assigning `ModelFile` directly after binding changes nothing
    // drawn.
    m_bound = true;
    auto& s3d = scene3d(world());
    m_model = ModelFile.empty() ? nullptr : s3d.model(ModelFile);
    m_materials.clear();
    // Turns and hidden nodes hold indices into the previous model, which would point at unrelated
    // nodes or past the end in the new one.
    m_turns.clear();
    m_hidden.clear();
    m_poseFrame = ~std::uint64_t(0);
    if (!m_model) return;
    m_pose.reset(*m_model);
    const auto& own = s3d.modelMaterials(*m_model, ModelFile.path);
    // Start from the model's own materials, one per index, then let the slots replace entries by
    // name.
    m_materials.assign(own.begin(), own.end());
    for (const ModelMaterialSlot& slot : Materials) {
        bool found = false;
        for (std::size_t i = 0; i < m_model->materials().size(); ++i) {
            if (m_model->materials()[i].name != slot.Slot) continue;
            // No early exit: every model material with this name is replaced, and when two slots
            // share a name the later one wins.
            m_materials[i] = slot.Material.empty() ? s3d.defaultMaterial() : s3d.material(slot.Material);
            found = true;
        }
        if (!found) warnOnce("slot:" + slot.Slot, "model \"" + ModelFile.path + "\" has no material \"" + slot.Slot + "\"");
    }
}

std::shared_ptr<const Model> ModelRenderer::model() {
    bind();
    return m_model;
}

void ModelRenderer::setModel(const ModelAsset& asset) {
    ModelFile = asset;
    m_bound = false;
    m_warned.clear();
    bind();
}

std::shared_ptr<const Material> ModelRenderer::materialFor(int modelMaterial) {
    bind();
    // The override comes before the index test, so it also covers parts whose index is out of
    // range, such as -1 for no material.
    if (m_override) return m_override;
    if (modelMaterial < 0 || std::size_t(modelMaterial) >= m_materials.size()) return scene3d(world()).defaultMaterial();
    return m_materials[std::size_t(modelMaterial)];
}

void ModelRenderer::updatePose() {
    bind();
    // Marked as sampled before the early return, so `pose()` does not retry a missing model within
    // the frame.
    m_poseFrame = world().time().frameCount();
    m_playing.clear();
    m_playsClips = false;
    if (!m_model) return;
    // The nearest animator or clip-list animation at or above this object drives the model.
    m_sourceClips.clear();
    // The search stops at the first active driver even if none of its clips match. On a single
    // object an Animator is preferred to an Animation, and disabled ones are passed over.
    for (Transform* t = &transform(); t; t = t->parent()) {
        if (auto* a = t->object().getComponent<Animator>(); a && a->isActiveAndEnabled()) {
            a->playingClips(m_sourceClips);
            break;
        }
        if (auto* c = t->object().getComponent<Animation>(); c && c->isActiveAndEnabled()) {
            c->playingClips(m_sourceClips);
            break;
        }
    }
    for (const PlayingClip& p : m_sourceClips) {
        // The state's name is tried first, then the name of its clip. Entries matching neither are
        // dropped, and the rest still blend.
        int clip = m_model->findClip(p.name);
        if (clip < 0 && p.clip) clip = m_model->findClip(p.clip->name());
        if (clip < 0) continue;
        const bool loops = p.clip ? p.clip->loops() : true;
        // Looping time keeps its fraction, so 2.25 becomes 0.25; a one-shot is clamped, so 2.25
        // becomes 1.0 and holds the last frame. With a 2 second model clip, 0.25 samples at 0.5
        // seconds.
        float t = loops ? p.normalizedTime - std::floor(p.normalizedTime) : std::clamp(p.normalizedTime, 0.0f, 1.0f);
        // Infinity minus its floor is NaN, which would spread through the blended pose into every
        // matrix.
        if (!std::isfinite(t)) t = 0.0f;
        m_playing.push_back({clip, t * m_model->clips()[std::size_t(clip)].duration, p.weight});
        // A clip at zero weight is still listed but does not count as driving the model.
        if (p.weight > 0.0f) m_playsClips = true;
    }
    m_pose.blend(*m_model, m_playing);
    // Turns must follow the blend, which sets the local rotations, and precede the matrices, which
    // are built from them. Multiplying on the right turns the node about its own axes as posed.
    for (const auto& [node, turn] : m_turns)
        m_pose.local()[std::size_t(node)].rotation = m_pose.local()[std::size_t(node)].rotation * turn;
    // Scaling to zero collapses the node, and its children inherit that through their parent's
    // matrix.
    for (int node : m_hidden) m_pose.local()[std::size_t(node)].scale = glm::vec3(0.0f);
    m_pose.computeMatrices(*m_model);
}

const ModelPose& ModelRenderer::pose() {
    if (m_poseFrame != world().time().frameCount()) updatePose();
    return m_pose;
}

bool ModelRenderer::playsClips() {
    // Called for its side effect: it refreshes the flag if this frame has not been sampled yet.
    pose();
    return m_playsClips;
}

const std::vector<ClipSample>& ModelRenderer::playing() {
    pose();
    return m_playing;
}

int ModelRenderer::node(std::string_view path) {
    bind();
    if (!m_model) return -1;
    const int n = m_model->findNode(path);
    if (n < 0) warnOnce("node:" + std::string(path), "model \"" + ModelFile.path + "\" has no node \"" + std::string(path) +
                                                         "\" (a name two nodes share needs its path)");
    return n;
}

glm::mat4 ModelRenderer::nodeWorldMatrix(int n) {
    const ModelPose& p = pose();
    const glm::mat4 world = transform().localToWorldMatrix();
    // With no model or a bad index the object's own placement is returned, so `nodePosition` of an
    // unknown name gives the object's position.
    if (!m_model || n < 0 || std::size_t(n) >= p.world().size()) return world;
    return world * p.nodeMatrix(n);
}

glm::vec3 ModelRenderer::nodePosition(std::string_view path) { return glm::vec3(nodeWorldMatrix(node(path))[3]); }

void ModelRenderer::setNodeTurn(std::string_view path, const glm::quat& rotation) {
    const int n = node(path);
    if (n < 0) return;
    for (auto& [at, turn] : m_turns)
        if (at == n) {
            // The new turn replaces the old one instead of adding to it: setting 10 degrees and
            // then 20 leaves 20.
            turn = rotation;
            m_poseFrame = ~std::uint64_t(0);
            return;
        }
    m_turns.emplace_back(n, rotation);
    m_poseFrame = ~std::uint64_t(0);
}

bool ModelRenderer::setNodeHidden(std::string_view path, bool hidden) {
    bind();
    // Looks the node up directly because `node()` would log a warning when it is absent.
    const int n = m_model ? m_model->findNode(path) : -1;
    if (n < 0) return false;
    // Removing first keeps a node listed at most once, so one call to show it undoes any number of
    // calls to hide it.
    std::erase(m_hidden, n);
    if (hidden) m_hidden.push_back(n);
    m_poseFrame = ~std::uint64_t(0);
    return true;
}

void ModelRenderer::clearNodeTurns() {
    m_turns.clear();
    m_poseFrame = ~std::uint64_t(0);
}

namespace {

// `velmorra check`: the model reads, its material slots exist, and every clip the
// animator or clip-list animation driving it names is one of the model's clips.
// Files are read once per run of the check.
std::shared_ptr<const Model> checkedModel(const std::filesystem::path& file, std::string& error) {
    // Shared by the component check and the folder check. Failures are kept too, as a null model
    // with its error text, so a broken file is parsed once however many scenes use it.
    static std::map<std::filesystem::path, std::pair<std::shared_ptr<const Model>, std::string>> cache;
    auto it = cache.find(file);
    if (it == cache.end()) {
        std::string e;
        auto m = Model::readFile(file, file.string(), e);
        it = cache.emplace(file, std::make_pair(m, e)).first;
    }
    error = it->second.second;
    return it->second.first;
}

void checkModelRenderer(Component& component, const AssetRegistry& assets, std::vector<std::string>& problems) {
    auto& r = static_cast<ModelRenderer&>(component);
    if (r.ModelFile.empty()) return;
    auto file = assets.resolve(AssetKind::Model, r.ModelFile.path);
    if (!file) return;  // the field check already said so
    std::string error;
    auto model = checkedModel(*file, error);
    if (!model) {
        problems.push_back("model \"" + r.ModelFile.path + "\" does not read: " + error);
        return;
    }
    for (const ModelMaterialSlot& slot : r.Materials) {
        bool found = false;
        for (const auto& m : model->materials()) found = found || m.name == slot.Slot;
        if (!found) problems.push_back("model \"" + r.ModelFile.path + "\" has no material \"" + slot.Slot + "\"");
    }
    if (model->clips().empty()) return;  // shown by procedural motion
    auto needClip = [&](const std::string& state, const std::string& clipName, const std::string& by) {
        // Same rule as `updatePose`: the state's name or the clip's name is enough.
        if (model->findClip(state) >= 0 || (!clipName.empty() && model->findClip(clipName) >= 0)) return;
        std::string have;
        for (const auto& name : model->clipNames()) have += (have.empty() ? "" : ", ") + name;
        problems.push_back(by + " plays \"" + state + "\"" + (clipName.empty() || clipName == state ? "" : " (clip \"" + clipName + "\")") +
                           ", which model \"" + r.ModelFile.path + "\" does not have (it has " + have + ")");
    };
    for (Transform* t = &r.transform(); t; t = t->parent()) {
        if (auto* a = t->object().getComponent<Animator>()) {
            if (a->Controller.empty()) return;
            auto path = assets.resolve(AssetKind::AnimatorController, a->Controller.path);
            // An unresolved controller leaves no states to compare, so the search ends without
            // adding a problem here.
            if (!path) return;
            std::vector<LoadError> errors;
            auto controller = AnimatorController::readFile(*path, a->Controller.path, path->string(), assets, errors);
            if (!controller) return;  // the animator folder's own check reports it
            // Every state of every layer is tested, whether or not a transition can reach it.
            for (const auto& layer : controller->layers())
                for (const auto& state : layer.states)
                    needClip(state.name, state.clipPath.empty() ? "" : AnimationClip::nameOf(state.clipPath),
                             "animator \"" + a->Controller.path + "\" (on \"" + t->object().name() + "\") state \"" + state.name + "\"");
            return;
        }
        if (auto* c = t->object().getComponent<Animation>()) {
            std::vector<AnimationClipAsset> clips = c->Clips;
            if (!c->Clip.empty()) clips.push_back(c->Clip);
            for (const auto& clip : clips) {
                // The name serves as both state and clip, so the message leaves out the bracketed
                // clip part.
                const std::string name = AnimationClip::nameOf(clip.path);
                needClip(name, name, "the clip-list animation on \"" + t->object().name() + "\"");
            }
            return;
        }
    }
}

// Initialising these constants performs the registration when the program starts; their values are
// not read here.
const bool g_checkRegistered = registerComponentCheck("ModelRenderer", checkModelRenderer);

const bool g_folderCheckRegistered = registerAssetFolderCheck(
    "models", ".glb", [](const std::filesystem::path& file, const AssetRegistry&) {
        std::vector<LoadError> errors;
        std::string error;
        if (!checkedModel(file, error)) {
            const std::string prefix = file.string() + ": ";
            // The file has its own field in the error, so a leading "path: " is cut from the text
            // to avoid showing it twice.
            errors.push_back({file.string(), "", error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error});
        }
        return errors;
    });

}  // namespace

VELMORRA_REGISTER(ModelRenderer) {
    type.field("Model", &ModelRenderer::ModelFile);
    type.field("Materials", &ModelRenderer::Materials);
}

}  // namespace engine
