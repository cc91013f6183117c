/*
 * Keeps a world's shared 3D assets and the lists of its cameras, lights, renderers and particle
 * systems, and turns them into a list of things to draw. Components enter and leave the lists
 * through add() and remove(); animate() then advances particles and model poses, and
 * collectFrame() reads the result without changing the system. Asset requests go through caches
 * keyed by path, which store failures as well as successes, so a broken file is read and reported
 * once until clearAssets() is called.
 */
#include "engine/scene3d/Scene3DSystem.h"

#include <algorithm>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetRegistry.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/models/Model.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/ModelRenderer.h"
#include "engine/scene3d/ParticleSystem.h"

namespace engine {

namespace {
constexpr int kSystemOrder = 600;  // after the interface, before rendering
// Registration happens as a side effect of initialising this constant. If the linker drops this
// object file, no world gets the system and scene3d() throws.
const bool g_registered = registerSystem(kSystemOrder, [](World& w) -> std::unique_ptr<EngineSystem> {
    return std::make_unique<Scene3DSystem>(w);
});

// A renderer under an animated model moves with the model's pose: the pose
// is applied in the animated object's own frame, then the renderer's offset from it.
glm::mat4 posedMatrix(Transform& placed) {
    const glm::mat4 world = placed.localToWorldMatrix();
    Pose pose;
    Transform* animated = nullptr;
    // The search starts at the renderer's own object and stops at the nearest enabled animator. On
    // one object an Animator wins over an Animation, and disabled ones are passed over.
    for (Transform* t = &placed; t && !animated; t = t->parent()) {
        if (auto* a = t->object().getComponent<Animator>(); a && a->isActiveAndEnabled()) {
            pose = a->pose();
            animated = t;
        } else if (auto* c = t->object().getComponent<Animation>(); c && c->isActiveAndEnabled()) {
            pose = c->pose();
            animated = t;
        }
    }
    // A default pose moves nothing, so the matrix inverse is skipped.
    if (!animated || pose == Pose{}) return world;
    const glm::mat4 frame = animated->localToWorldMatrix();
    // The rotation applies first and the offset second, so the offset is not turned by the pose.
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), pose.offset) *
                            glm::mat4_cast(Transform::eulerToQuat(pose.eulerDegrees));
    // Reads right to left: into the animated object's frame, through the pose, and back to the
    // world. With the animated object unrotated at (10, 0, 0) and the renderer at (12, 0, 0), a
    // half turn about Y plus an offset of (0, 1, 0) puts the renderer at (8, 1, 0), turning about
    // the object and not the world's origin.
    return frame * local * glm::inverse(frame) * world;
}

// The lists can hold a ref whose component is gone or is not active at the moment, so both are
// tested before use.
template <class T>
bool live(const Ref<T>& ref) {
    T* c = ref.get();
    return c && c->isActiveAndEnabled();
}
}  // namespace

Scene3DSystem& scene3d(World& world) {
    auto* system = world.system<Scene3DSystem>();
    if (!system) throw std::logic_error("this world has no 3D system (is the engine library linked whole?)");
    return *system;
}

Scene3DSystem::Scene3DSystem(World& world) : m_world(world) {}
Scene3DSystem::~Scene3DSystem() = default;

void Scene3DSystem::warnOnce(const std::string& key, const std::string& message) {
    // The key, not the text, decides what counts as a repeat. Keys start with the asset kind, so a
    // texture and a sprite of the same path each get their warning.
    if (m_warned.insert(key).second) Log::warning(message);
}

std::shared_ptr<const Texture> Scene3DSystem::texture(const TextureAsset& asset) {
    if (auto it = m_textures.find(asset.path); it != m_textures.end()) return it->second;
    std::shared_ptr<const Texture> result;
    if (auto file = m_world.assets().resolve(AssetKind::Texture, asset.path)) {
        std::string error;
        if (auto decoded = Texture::decodePng(*file, asset.path, error))
            result = std::make_shared<Texture>(std::move(*decoded));
        else
            warnOnce("texture:" + asset.path,
                     "texture \"" + asset.path + "\": " + file->string() + " " + error + "; drawing a placeholder");
    } else {
        warnOnce("texture:" + asset.path,
                 "no texture \"" + asset.path + "\" under assets/textures; drawing a placeholder");
    }
    if (!result) result = Texture::makePlaceholder(asset.path);
    // The placeholder is cached under the path too, so a file that appears later is picked up only
    // after clearAssets().
    m_textures.emplace(asset.path, result);
    return result;
}

std::shared_ptr<const Sprite> Scene3DSystem::sprite(const SpriteAsset& asset) {
    if (auto it = m_sprites.find(asset.path); it != m_sprites.end()) return it->second;
    std::shared_ptr<const Sprite> result;
    if (auto file = m_world.assets().resolve(AssetKind::Sprite, asset.path)) {
        std::string error;
        if (auto decoded = Texture::decodePng(*file, asset.path, error)) {
            // This image belongs to the sprite alone and does not enter m_textures, which holds
            // files resolved as textures.
            auto texture = std::make_shared<const Texture>(std::move(*decoded));
            Sprite::Sheet sheet;
            // The optional sheet sits beside the image under the same name: hero.png is described
            // by hero.json.
            std::filesystem::path sheetFile = *file;
            sheetFile.replace_extension(".json");
            std::error_code ec;
            // The error_code form reports a failed lookup as false instead of throwing, so the
            // sprite simply goes without a sheet.
            if (std::filesystem::is_regular_file(sheetFile, ec)) {
                std::vector<LoadError> errors;
                if (auto read = Sprite::readSheet(sheetFile, sheetFile.string(), m_world.assets(), errors))
                    sheet = *read;
                else
                    warnOnce("sprite-sheet:" + asset.path,
                             "sprite \"" + asset.path + "\": " + errors.front().text() + "; using the whole image");
            }
            // Holds x, y, width and height in pixels, starting as the whole image.
            glm::vec4 rect(0, 0, texture->width(), texture->height());
            if (sheet.rect) {
                const glm::vec4 r = *sheet.rect;
                // Only the far edges need testing, because readSheet() already refused negative
                // origins and empty sizes. In a 64-wide image, x = 48 with width 16 ends at 64 and
                // fits; x = 56 ends at 72 and falls back to the whole image, while the sheet's
                // pivot and scale still apply.
                if (r.x + r.z <= rect.z && r.y + r.w <= rect.w)
                    rect = r;
                else
                    warnOnce("sprite-rect:" + asset.path, "sprite \"" + asset.path +
                                                              "\": its rectangle reaches outside the " +
                                                              std::to_string(texture->width()) + "x" +
                                                              std::to_string(texture->height()) +
                                                              " image; using the whole image");
            }
            result = std::make_shared<Sprite>(asset.path, texture, rect, sheet.pivot, sheet.pixelsPerUnit);
        } else {
            warnOnce("sprite:" + asset.path,
                     "sprite \"" + asset.path + "\": " + file->string() + " " + error + "; drawing a placeholder");
        }
    } else {
        warnOnce("sprite:" + asset.path, "no sprite \"" + asset.path + "\" under assets/sprites; drawing a placeholder");
    }
    if (!result) result = Sprite::wholeTexture(asset.path, Texture::makePlaceholder(asset.path));
    m_sprites.emplace(asset.path, result);
    return result;
}

// Everyone who asks for a path gets the same mutable Material, so a change made through one
// pointer shows wherever that material is used.
std::shared_ptr<Material> Scene3DSystem::material(const MaterialAsset& asset) {
    if (auto it = m_materials.find(asset.path); it != m_materials.end()) return it->second;
    std::shared_ptr<Material> result;
    if (auto file = m_world.assets().resolve(AssetKind::Material, asset.path)) {
        std::vector<LoadError> errors;
        if (auto read = Material::readFile(*file, file->string(), m_world.assets(), errors)) {
            result = std::make_shared<Material>(asset.path);
            result->setColour(read->colour);
            result->setEmission(read->emission);
            result->setShading(read->shading);
            // Going through texture() shares images between materials. A missing image costs only
            // a placeholder and its own warning; the material itself still loads.
            for (const auto& [slot, path] : read->textures) result->setTexture(slot, texture(TextureAsset{path}));
        } else {
            // Only the first error is spelled out; with three errors the text ends in "(and 2
            // more)".
            std::string text = errors.empty() ? "unreadable" : errors.front().text();
            if (errors.size() > 1) text += " (and " + std::to_string(errors.size() - 1) + " more)";
            warnOnce("material:" + asset.path, "material \"" + asset.path + "\": " + text + "; drawing it magenta");
        }
    } else {
        warnOnce("material:" + asset.path, "no material \"" + asset.path + "\" under assets/materials; drawing it magenta");
    }
    if (!result) result = std::make_shared<Material>(asset.path, true);
    m_materials.emplace(asset.path, result);
    return result;
}

std::shared_ptr<const Model> Scene3DSystem::model(const ModelAsset& asset) {
    if (auto it = m_modelFiles.find(asset.path); it != m_modelFiles.end()) return it->second;
    std::shared_ptr<const Model> result;
    if (auto file = m_world.assets().resolve(AssetKind::Model, asset.path)) {
        std::string error;
        result = Model::readFile(*file, file->string(), error);
        if (!result) warnOnce("model:" + asset.path, "model \"" + asset.path + "\": " + error + "; drawing nothing");
    } else {
        warnOnce("model:" + asset.path, "no model \"" + asset.path + "\" under assets/models; drawing nothing");
    }
    // A null result is stored as well, so later calls find it and return null without reading the
    // file again.
    m_modelFiles.emplace(asset.path, result);
    return result;
}

// The cache looks at the path alone and uses the model only on the first call, so a path must
// always come with the same model. The returned reference survives later insertions, because
// unordered_map does not move its elements.
const std::vector<std::shared_ptr<Material>>& Scene3DSystem::modelMaterials(const Model& model, const std::string& path) {
    auto it = m_modelMaterials.find(path);
    if (it != m_modelMaterials.end()) return it->second;
    // Textures are made once per image up front, so materials that name the same image index share
    // one.
    std::vector<std::shared_ptr<const Texture>> images;
    for (std::size_t i = 0; i < model.images().size(); ++i) {
        const ModelImage& img = model.images()[i];
        images.push_back(std::make_shared<Texture>(path + "#" + std::to_string(i), img.width, img.height, img.rgba));
    }
    std::vector<std::shared_ptr<Material>> out;
    for (const ModelMaterial& m : model.materials()) {
        auto material = std::make_shared<Material>(path + "#" + m.name);
        // Alpha counts only for blended materials: an opaque one with alpha 0.3 gets 1.0.
        material->setColour(Colour{m.baseColour.r, m.baseColour.g, m.baseColour.b, m.blended ? m.baseColour.a : 1.0f});
        material->setEmission(Colour{m.emission.r, m.emission.g, m.emission.b, 1.0f});
        if (m.unlit) material->setShading(MaterialShading::Unlit);
        // An index below zero or past the last image leaves the material without a texture.
        if (m.image >= 0 && std::size_t(m.image) < images.size())
            material->setTexture(Material::kMainTex, images[std::size_t(m.image)]);
        out.push_back(std::move(material));
    }
    return m_modelMaterials.emplace(path, std::move(out)).first->second;
}

// Created on first use and kept outside m_materials, so clearAssets() does not replace it.
std::shared_ptr<Material> Scene3DSystem::defaultMaterial() {
    if (!m_defaultMaterial) m_defaultMaterial = std::make_shared<Material>("");
    return m_defaultMaterial;
}

// Assets still held through a shared_ptr live on, but a reference obtained from modelMaterials()
// must not be kept across this call. Emptying m_warned also resets warningCount() and lets the
// same warnings appear again.
void Scene3DSystem::clearAssets() {
    m_textures.clear();
    m_sprites.clear();
    m_materials.clear();
    m_modelFiles.clear();
    m_modelMaterials.clear();
    m_warned.clear();
}

Camera* Scene3DSystem::activeCamera() const {
    Camera* best = nullptr;
    for (const auto& ref : m_cameras) {
        if (!live(ref)) continue;
        Camera* c = ref.get();
        // With depths 0, 5, 5 and enable serials 3, 7, 9, the camera with serial 9 wins.
        if (!best || c->Depth > best->Depth || (c->Depth == best->Depth && c->enableSerial() > best->enableSerial()))
            best = c;
    }
    return best;
}

Light* Scene3DSystem::activeLight() const {
    // add() appends, so walking backwards meets the latest enabled light first.
    for (auto it = m_lights.rbegin(); it != m_lights.rend(); ++it)
        if (live(*it)) return it->get();
    return nullptr;
}

Lighting Scene3DSystem::lighting() const {
    Lighting out;
    // Without a light the defaults of Lighting stand: no directional part, but still an ambient
    // colour.
    if (Light* light = activeLight()) {
        out.hasLight = true;
        out.direction = glm::normalize(light->transform().forward());
        out.colour = light->LightColour;
        out.intensity = light->Intensity;
        out.ambient = light->Ambient;
    }
    return out;
}

void Scene3DSystem::collectFrame(RenderFrame& frame, float aspect) const {
    frame.meshes.clear();
    frame.particles.clear();
    frame.lighting = lighting();
    Camera* camera = activeCamera();
    frame.camera = camera;
    if (!camera) return;
    frame.view = camera->viewMatrix();
    frame.projection = camera->projectionMatrix(aspect);
    frame.meshes.reserve(m_renderers.size());
    for (const auto& ref : m_renderers) {
        if (!live(ref)) continue;
        MeshRenderer* r = ref.get();
        frame.meshes.push_back(MeshDraw{ref, r->Mesh, posedMatrix(r->transform()), r->sharedMaterial()});
    }
    frame.models.clear();
    for (const auto& ref : m_models) {
        if (!live(ref)) continue;
        ModelRenderer* r = ref.get();
        auto data = r->model();
        // The model may be null, for instance after a failed read, and then there is nothing to
        // draw.
        if (!data) continue;
        ModelDraw draw;
        draw.renderer = ref;
        // Borrowed, not copied: the renderer must outlive the use of this frame's data.
        draw.pose = &r->pose();
        // When clips play, the motion is already in the joints, so the animator's pose is not
        // added to the placement.
        draw.model = r->playsClips() ? r->transform().localToWorldMatrix() : posedMatrix(r->transform());
        draw.materials.reserve(data->materials().size());
        for (std::size_t i = 0; i < data->materials().size(); ++i) draw.materials.push_back(r->materialFor(int(i)));
        // Must follow the loop above, which still reads the material count through data.
        draw.data = std::move(data);
        frame.models.push_back(std::move(draw));
    }
    for (const auto& ref : m_particles)
        if (live(ref) && ref->isAlive()) frame.particles.push_back(ref);
}

void Scene3DSystem::animate(World&, float dt, float) {
    // No time passing means no change: particles and model poses stay as they were.
    if (dt <= 0.0f) return;
    // Indexing, not iterating: a system may be switched off while another simulates.
    for (std::size_t i = 0; i < m_particles.size(); ++i)
        if (ParticleSystem* p = m_particles[i].get(); p && p->isActiveAndEnabled()) p->simulate(dt);
    // Poses after the animators stepped, so headless runs and the window see the same joints.
    for (std::size_t i = 0; i < m_models.size(); ++i)
        if (ModelRenderer* m = m_models[i].get(); m && m->isActiveAndEnabled()) m->updatePose();
}

// Drops refs to components that no longer exist along with the item. The rest keep their order,
// which activeLight() relies on.
template <class T>
void Scene3DSystem::removeFrom(std::vector<Ref<T>>& list, const T& item) {
    const Ref<T> ref(&item);
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Ref<T>& r) { return r == ref || !r; }), list.end());
}

// None of the add() overloads checks for duplicates, so each enable must add once; a renderer
// added twice would be drawn twice.
void Scene3DSystem::add(Camera& camera) { m_cameras.emplace_back(&camera); }
void Scene3DSystem::remove(Camera& camera) { removeFrom(m_cameras, camera); }
void Scene3DSystem::add(Light& light) { m_lights.emplace_back(&light); }
void Scene3DSystem::remove(Light& light) { removeFrom(m_lights, light); }
void Scene3DSystem::add(MeshRenderer& renderer) { m_renderers.emplace_back(&renderer); }
void Scene3DSystem::remove(MeshRenderer& renderer) { removeFrom(m_renderers, renderer); }
void Scene3DSystem::add(ModelRenderer& renderer) { m_models.emplace_back(&renderer); }
void Scene3DSystem::remove(ModelRenderer& renderer) { removeFrom(m_models, renderer); }
void Scene3DSystem::add(ParticleSystem& particles) { m_particles.emplace_back(&particles); }
void Scene3DSystem::remove(ParticleSystem& particles) { removeFrom(m_particles, particles); }

}  // namespace engine
