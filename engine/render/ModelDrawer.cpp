/*
 * Draws a frame's models into the shadow map and the lit scene from vertex buffers made on first
 * use. prepare() has to run first for the same frame: it fills the lists of visible models and
 * shadow casters, which hold indices into frame.models, and frees the buffers of dead models.
 * drawShadows() and drawLitPrimitives() then walk those lists by model, node and primitive, pick a
 * shader build for each primitive, and upload matrices through setPalette() only when that build
 * does not hold them yet.
 */
#include "engine/render/ModelDrawer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/models/Model.h"
#include "engine/models/ModelPose.h"
#include "engine/render/ModelShaders.h"
#include "engine/render/SceneCulling.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/SceneShaders.h"
#include "engine/scene3d/Material.h"

namespace engine::render {

namespace {
constexpr int kFloats = 16;  // position 3, normal 3, uv 2, joints 4, weights 4
// How far outside the shadow box a model's bounding sphere must lie to be drawn without the
// shadow lookup: a margin for interpolation at its edges.
constexpr float kOutsideShadowMargin = 0.05f;

// The rest pose's bounds, widened for limbs a clip swings out.
glm::vec4 boundingSphere(const Model& model, const glm::mat4& placement) {
    const glm::vec3 centre = (model.boundsMin() + model.boundsMax()) * 0.5f;
    // A box with a diagonal of 2 gives 1 * 1.3 + 0.1 = 1.4; a placement whose largest axis scale
    // is 2 makes it 2.8. Taking the largest axis keeps the sphere wide enough under uneven
    // scaling.
    const float radius = glm::length(model.boundsMax() - model.boundsMin()) * 0.5f * 1.3f + 0.1f;
    const float scale = std::max({glm::length(glm::vec3(placement[0])), glm::length(glm::vec3(placement[1])),
                                  glm::length(glm::vec3(placement[2]))});
    return glm::vec4(glm::vec3(placement * glm::vec4(centre, 1.0f)), radius * scale);
}
}  // namespace

// The order of the builds is an index that the draw loops compute: in m_lit, textured adds 1,
// rigid 2 and unshadowed 4; in m_depth, 0 is skinned and 1 rigid. A build moved here without
// changing those sums would draw with the wrong shader. The defines lead each body, and GlProgram
// puts the #version line ahead of them, where GLSL requires it.
ModelDrawer::ModelDrawer()
    : m_lit{GlProgram("model", shaders::kModelVertex, shaders::kLitFragment),
            GlProgram("model textured", std::string("#define TEXTURED\n") + shaders::kModelVertex,
                      std::string("#define TEXTURED\n") + shaders::kLitFragment),
            GlProgram("rigid model", std::string("#define RIGID\n") + shaders::kModelVertex, shaders::kLitFragment),
            GlProgram("rigid model textured", std::string("#define RIGID\n#define TEXTURED\n") + shaders::kModelVertex,
                      std::string("#define TEXTURED\n") + shaders::kLitFragment),
            GlProgram("model unshadowed", shaders::kModelVertex,
                      std::string("#define UNSHADOWED\n") + shaders::kLitFragment),
            GlProgram("model textured unshadowed", std::string("#define TEXTURED\n") + shaders::kModelVertex,
                      std::string("#define TEXTURED\n#define UNSHADOWED\n") + shaders::kLitFragment),
            GlProgram("rigid model unshadowed", std::string("#define RIGID\n") + shaders::kModelVertex,
                      std::string("#define UNSHADOWED\n") + shaders::kLitFragment),
            GlProgram("rigid model textured unshadowed", std::string("#define RIGID\n#define TEXTURED\n") + shaders::kModelVertex,
                      std::string("#define TEXTURED\n#define UNSHADOWED\n") + shaders::kLitFragment)},
      m_depth{GlProgram("model shadow depth", shaders::kModelDepthVertex, shaders::kDepthFragment),
              GlProgram("rigid model shadow depth", std::string("#define RIGID\n") + shaders::kModelDepthVertex,
                        shaders::kDepthFragment)} {}

ModelDrawer::~ModelDrawer() {
    for (auto& [key, model] : m_models) release(model);
}

// Clearing the list afterwards means a second call finds nothing to delete.
void ModelDrawer::release(GpuModel& model) {
    for (auto& mesh : model.meshes)
        for (auto& p : mesh) {
            glDeleteVertexArrays(1, &p.vao);
            glDeleteBuffers(1, &p.vbo);
            glDeleteBuffers(1, &p.ibo);
        }
    model.meshes.clear();
}

// Returns the buffers of a model, building them when there is no entry or the entry belongs to an
// earlier model at that address. The key is only an address, so the weak pointer decides whether
// it is still the same model. The returned reference stays valid while other models are added, as
// unordered_map does not move its elements.
ModelDrawer::GpuModel& ModelDrawer::gpuModel(const std::shared_ptr<const Model>& model) {
    auto it = m_models.find(model.get());
    // A model freed and another read at the same address must not reuse the old buffers.
    if (it != m_models.end() && it->second.source.lock() == model) return it->second;
    if (it != m_models.end()) {
        release(it->second);
        m_models.erase(it);
    }
    GpuModel gpu;
    gpu.source = model;
    std::vector<float> vertices;
    for (const ModelMesh& mesh : model->meshes()) {
        // Each model mesh gets a list, even one without primitives, so a node's mesh number
        // indexes gpu.meshes directly.
        auto& out = gpu.meshes.emplace_back();
        for (const ModelPrimitive& prim : mesh.primitives) {
            vertices.clear();
            vertices.reserve(prim.positions.size() * kFloats);
            for (std::size_t i = 0; i < prim.positions.size(); ++i) {
                const glm::vec3 p = prim.positions[i];
                const glm::vec3 n = prim.normals[i];
                const glm::vec2 uv = prim.uvs.empty() ? glm::vec2(0) : prim.uvs[i];
                const glm::vec4 j = prim.skinned() ? glm::vec4(prim.joints[i]) : glm::vec4(0);
                // An unskinned vertex puts its whole weight on joint 0, matching the single matrix
                // that setPalette() uploads for a node without a skin.
                const glm::vec4 w = prim.skinned() ? prim.weights[i] : glm::vec4(1, 0, 0, 0);
                vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, j.x, j.y, j.z, j.w, w.x, w.y, w.z, w.w});
            }
            GpuPrimitive g;
            g.material = prim.material;
            g.skinned = prim.skinned();
            g.textured = !prim.uvs.empty();
            g.indexCount = GLsizei(prim.indices.size());
            glGenVertexArrays(1, &g.vao);
            glBindVertexArray(g.vao);
            glGenBuffers(1, &g.vbo);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
            const int sizes[] = {3, 3, 2, 4, 4};
            // The offsets run 0, 3, 6, 8, 12 floats, so bytes 0, 12, 24, 32, 48 in a stride of 64.
            // These sizes have to add up to kFloats and follow the order in which the vertices are
            // written above.
            for (int a = 0, offset = 0; a < 5; offset += sizes[a], ++a) {
                glEnableVertexAttribArray(GLuint(a));
                glVertexAttribPointer(GLuint(a), sizes[a], GL_FLOAT, GL_FALSE, kFloats * 4,
                                      reinterpret_cast<const void*>(std::uintptr_t(offset * 4)));
            }
            glGenBuffers(1, &g.ibo);
            // The vertex array records this binding, so it has to be bound here; drawing then
            // needs only the vertex array.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(prim.indices.size() * sizeof(std::uint32_t)),
                         prim.indices.data(), GL_STATIC_DRAW);
            out.push_back(g);
        }
    }
    // Keeps a later element buffer binding from changing the last primitive's vertex array.
    glBindVertexArray(0);
    return m_models.emplace(model.get(), std::move(gpu)).first->second;
}

// Sorts by the distance to each sphere's near side, which is negative when the camera is inside: a
// building 6 away with radius 10 gives -4 and comes before a person 3 away with radius 1, at 2.
void ModelDrawer::prepare(const RenderFrame& frame, const std::array<glm::vec4, 6>& viewPlanes,
                          const std::array<glm::vec4, 6>& lightPlanes, bool shadowed) {
    m_visible.clear();
    m_casters.clear();
    m_distance.resize(frame.models.size());
    m_unshadowed.resize(frame.models.size());
    // The last column of the inverse view matrix is the camera's position in the world.
    const glm::vec3 eye(glm::inverse(frame.view)[3]);
    for (std::size_t i = 0; i < frame.models.size(); ++i) {
        const ModelDraw& d = frame.models[i];
        // A skipped model keeps whatever its distance and unshadowed slots held, which does no
        // harm because its index enters neither list.
        if (!d.data || !d.pose) continue;
        const glm::vec4 sphere = boundingSphere(*d.data, d.model);
        if (sphereInside(viewPlanes, glm::vec3(sphere), sphere.w)) m_visible.push_back(i);
        // Tested apart from the view, since a model off the screen can still throw its shadow into
        // it.
        if (shadowed && sphereInside(lightPlanes, glm::vec3(sphere), sphere.w)) m_casters.push_back(i);
        // Wholly outside the shadow box (with a margin), where the lookup comes to 1: drawn without it.
        m_unshadowed[i] = !shadowed || !sphereInside(lightPlanes, glm::vec3(sphere), sphere.w + kOutsideShadowMargin);
        // From the sphere's near side: a building the camera stands in comes before the people in it.
        m_distance[i] = glm::length(glm::vec3(sphere) - eye) - sphere.w;
    }
    // Nearest first, so the depth test spares shading what the near ones cover.
    std::stable_sort(m_visible.begin(), m_visible.end(),
                     [&](std::size_t a, std::size_t b) { return m_distance[a] < m_distance[b]; });
    // Drop the buffers of models no longer alive.
    for (auto it = m_models.begin(); it != m_models.end();) {
        if (it->second.source.expired()) {
            release(it->second);
            it = m_models.erase(it);
        } else {
            ++it;
        }
    }
}

// Uploads the matrices that place one node: the skin's palette, or the node's own matrix when it
// has no skin. The program has to be in use already, because glUniform calls write to the current
// one.
void ModelDrawer::setPalette(GlProgram& program, const ModelDraw& draw, int node) {
    const Model& model = *draw.data;
    const ModelNode& n = model.nodes()[std::size_t(node)];
    // The placement goes into every entry here, once a draw, so the vertex shader multiplies
    // one matrix a vertex instead of two (a software rasteriser shades vertices on the drawing
    // thread).
    const glm::mat4* source = &draw.pose->nodeMatrix(node);
    std::size_t count = 1;
    if (n.skin >= 0) {
        const auto& palette = draw.pose->palette(n.skin);
        source = palette.data();
        // Joints past the shader's array size are left out of the upload.
        count = std::min<std::size_t>(palette.size(), shaders::kMaxJoints);
    }
    m_palette.resize(count);
    for (std::size_t j = 0; j < count; ++j) m_palette[j] = draw.model * source[j];
    if (count > 0) glUniformMatrix4fv(program.uniform("uJoints"), GLsizei(count), GL_FALSE, &m_palette[0][0][0]);
}

void ModelDrawer::drawShadows(const RenderFrame& frame, const glm::mat4& lightViewProj, DrawStats& stats,
                              const Submitted& submitted) {
    if (m_casters.empty()) return;
    // Uniforms belong to a program, so both builds need the light matrix, and each has to be in
    // use while it is set.
    for (GlProgram& depth : m_depth) {
        depth.use();
        depth.set("uLightViewProj", lightViewProj);
    }
    Placed placed[2];
    GlProgram* current = nullptr;
    glEnable(GL_CULL_FACE);
    for (std::size_t i : m_casters) {
        const ModelDraw& d = frame.models[i];
        GpuModel& gpu = gpuModel(d.data);
        for (int node : d.data->order()) {
            const ModelNode& n = d.data->nodes()[std::size_t(node)];
            if (n.mesh < 0) continue;
            for (const GpuPrimitive& g : gpu.meshes[std::size_t(n.mesh)]) {
                const auto* material = g.material >= 0 && std::size_t(g.material) < d.materials.size()
                                           ? d.materials[std::size_t(g.material)].get()
                                           : nullptr;
                // Only lit, practically opaque surfaces cast shadows: an alpha of 0.5 is skipped,
                // while a primitive without a material casts.
                if (material && (material->shading() != MaterialShading::Lit || material->colour().a < 0.999f)) continue;
                const int build = g.skinned ? 0 : 1;
                GlProgram& depth = m_depth[build];
                if (current != &depth) {
                    depth.use();
                    current = &depth;
                }
                // A program keeps its uniforms while another is in use, so the last upload is
                // remembered per build. A node that alternates skinned and rigid primitives
                // uploads once to each build, not at every switch.
                if (placed[build].draw != &d || placed[build].node != node) setPalette(depth, d, node);
                placed[build] = {&d, node};
                glBindVertexArray(g.vao);
                glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
                ++stats.drawCalls;
                stats.shadowTriangles += g.indexCount / 3;
                submitted(g.indexCount / 3);
            }
        }
    }
}

// Walks the visible models nearest first, in the order prepare() left them. A primitive with no
// material, or a material number beyond the draw's list, is drawn lit, white and without emission.
void ModelDrawer::drawLitPrimitives(const RenderFrame& frame, GlTextureCache& textures, DrawStats& stats,
                                    const Submitted& submitted) {
    GlProgram* current = nullptr;
    Placed placed[8];
    glEnable(GL_CULL_FACE);
    for (std::size_t i : m_visible) {
        const ModelDraw& d = frame.models[i];
        GpuModel& gpu = gpuModel(d.data);
        ++stats.meshes;
        for (int node : d.data->order()) {
            const ModelNode& n = d.data->nodes()[std::size_t(node)];
            if (n.mesh < 0) continue;
            const auto& prims = gpu.meshes[std::size_t(n.mesh)];
            for (const GpuPrimitive& g : prims) {
                std::shared_ptr<const Material> material;
                if (g.material >= 0 && std::size_t(g.material) < d.materials.size()) material = d.materials[std::size_t(g.material)];
                const Colour colour = material ? material->colour() : Colour::white();
                auto mainTex = material ? material->texture(Material::kMainTex) : nullptr;
                auto emissionMap = material ? material->texture(Material::kEmissionMap) : nullptr;
                // Texture coordinates and at least one map are both needed; without them the
                // untextured build is used and no texture is bound.
                const bool textured = g.textured && (mainTex || emissionMap);
                // A rigid, textured primitive outside the shadow box gives 1 + 2 + 4 = 7, the last
                // build in m_lit.
                const int build = (textured ? 1 : 0) + (g.skinned ? 0 : 2) + (m_unshadowed[i] ? 4 : 0);
                GlProgram& lit = m_lit[build];
                if (current != &lit) {
                    lit.use();
                    current = &lit;
                }
                // A node's palette (with the model's placement) goes up once per build that draws it.
                if (placed[build].draw != &d || placed[build].node != node) setPalette(lit, d, node);
                placed[build] = {&d, node};
                lit.set("uColour", glm::vec4(colour.r, colour.g, colour.b, colour.a));
                const Colour emission = material ? material->emission() : Colour::black();
                lit.set("uEmission", glm::vec3(emission.r, emission.g, emission.b));
                const MaterialShading shading = material ? material->shading() : MaterialShading::Lit;
                lit.set("uShading", shading == MaterialShading::Lit ? 0 : shading == MaterialShading::Unlit ? 1 : 2);
                if (textured) {
                    // The unit is chosen before get() because a first upload binds its texture on
                    // the active unit; the other way round it could replace the map bound on
                    // another unit. When one of the two maps is missing, get() supplies the white
                    // texture.
                    glActiveTexture(GL_TEXTURE0);
                    glBindTexture(GL_TEXTURE_2D, textures.get(mainTex));
                    glActiveTexture(GL_TEXTURE1);
                    glBindTexture(GL_TEXTURE_2D, textures.get(emissionMap));
                }
                glBindVertexArray(g.vao);
                glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
                ++stats.drawCalls;
                // Three indices make a triangle, so 36 indices count as 12; the shadow pass keeps
                // its own total in shadowTriangles.
                stats.triangles += g.indexCount / 3;
                submitted(g.indexCount / 3);
            }
        }
    }
}

}  // namespace engine::render
