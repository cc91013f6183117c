#pragma once
// The 3D side of a world: the shared textures, sprites and materials, the
// cameras, lights, mesh renderers and particle systems that are live, and
// the question the window asks every frame: which camera draws, with what
// light, and what does it see.
//
// Assets are loaded once per world and shared. A path that cannot be found
// or read is a warning (once per path) and a placeholder, never a crash:
// magenta for materials, a magenta checkerboard for textures and sprites.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Colour.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Handle.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/PrimitiveMesh.h"
#include "engine/scene3d/Sprite.h"
#include "engine/scene3d/Texture.h"

namespace engine {

class Camera;
class Light;
class MeshRenderer;
class Model;
class ModelPose;
class ModelRenderer;
class ParticleSystem;
class World;

// What the one directional light and the ambient colour come to this frame.
struct Lighting {
    bool hasLight = false;            // false: ambient only
    glm::vec3 direction{0, -1, 0};    // where the light shines towards
    Colour colour = Colour::white();
    float intensity = 0.0f;
    Colour ambient{0.45f, 0.45f, 0.5f, 1.0f};
};

// One mesh to draw.
struct MeshDraw {
    Ref<MeshRenderer> renderer;
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    glm::mat4 model{1.0f};  // the object's placement, with any animator's pose applied
    std::shared_ptr<const Material> material;
};

// One model to draw: its meshes placed by the pose's node matrices (rigid
// parts) or skinned by its palettes, then by `model`.
struct ModelDraw {
    Ref<ModelRenderer> renderer;
    std::shared_ptr<const Model> data;
    const ModelPose* pose = nullptr;  // valid until the next frame
    glm::mat4 model{1.0f};            // the object's placement (with procedural motion when no clip plays)
    std::vector<std::shared_ptr<const Material>> materials;  // per model material
};

// What the active camera sees, gathered for the renderer.
struct RenderFrame {
    Ref<Camera> camera;  // unset: nothing to draw
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    Lighting lighting;
    std::vector<MeshDraw> meshes;
    std::vector<ModelDraw> models;
    std::vector<Ref<ParticleSystem>> particles;
};

class Scene3DSystem final : public EngineSystem {
public:
    explicit Scene3DSystem(World& world);
    ~Scene3DSystem() override;

    // --- Shared assets -------------------------------------------------------
    std::shared_ptr<const Texture> texture(const TextureAsset& asset);
    std::shared_ptr<const Texture> texture(std::string_view path) { return texture(TextureAsset{std::string(path)}); }
    std::shared_ptr<const Sprite> sprite(const SpriteAsset& asset);
    std::shared_ptr<Material> material(const MaterialAsset& asset);
    // A glTF model, read once per world; null (and a warning once per path) when missing or broken.
    std::shared_ptr<const Model> model(const ModelAsset& asset);
    // The engine materials made from a model's own materials (colours, texture), shared per model.
    const std::vector<std::shared_ptr<Material>>& modelMaterials(const Model& model, const std::string& path);
    // The white lit material of a renderer with no material named.
    std::shared_ptr<Material> defaultMaterial();
    // Forgets every loaded asset (a later request reads the files again).
    void clearAssets();
    std::size_t warningCount() const { return m_warned.size(); }

    // --- Cameras and lights ----------------------------------------------------
    // The enabled camera with the highest depth on an active object; of equal
    // depths, the one enabled last. Null when there is none.
    Camera* activeCamera() const;
    // The most recently enabled light on an active object.
    Light* activeLight() const;
    Lighting lighting() const;

    // --- What there is to draw ------------------------------------------------
    void collectFrame(RenderFrame& frame, float aspect) const;
    std::size_t liveRendererCount() const { return m_renderers.size(); }
    std::size_t liveParticleSystemCount() const { return m_particles.size(); }
    // The particle systems enabled on active objects, in the order they were enabled.
    const std::vector<Ref<ParticleSystem>>& liveParticleSystems() const { return m_particles; }
    std::size_t liveModelRendererCount() const { return m_models.size(); }

    void animate(World& world, float dt, float unscaledDt) override;

    // Bookkeeping of the components' enable and disable hooks.
    void add(Camera& camera);
    void remove(Camera& camera);
    void add(Light& light);
    void remove(Light& light);
    void add(MeshRenderer& renderer);
    void remove(MeshRenderer& renderer);
    void add(ModelRenderer& renderer);
    void remove(ModelRenderer& renderer);
    void add(ParticleSystem& particles);
    void remove(ParticleSystem& particles);

private:
    void warnOnce(const std::string& key, const std::string& message);
    template <class T>
    static void removeFrom(std::vector<Ref<T>>& list, const T& item);

    World& m_world;
    std::unordered_map<std::string, std::shared_ptr<const Texture>> m_textures;
    std::unordered_map<std::string, std::shared_ptr<const Sprite>> m_sprites;
    std::unordered_map<std::string, std::shared_ptr<Material>> m_materials;
    std::shared_ptr<Material> m_defaultMaterial;
    std::unordered_map<std::string, std::shared_ptr<const Model>> m_modelFiles;
    std::unordered_map<std::string, std::vector<std::shared_ptr<Material>>> m_modelMaterials;
    std::set<std::string> m_warned;

    // In the order they were enabled.
    std::vector<Ref<Camera>> m_cameras;
    std::vector<Ref<Light>> m_lights;
    std::vector<Ref<MeshRenderer>> m_renderers;
    std::vector<Ref<ParticleSystem>> m_particles;
    std::vector<Ref<ModelRenderer>> m_models;
};

// The world's 3D system (every world has one).
Scene3DSystem& scene3d(World& world);

}  // namespace engine
