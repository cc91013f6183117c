#pragma once
// Draws the frame's glTF models: each primitive once per model, skinned on
// the GPU by its skin's palette (the pose sampled on the CPU), or placed by
// its node's matrix when rigid. The same lighting, shadows and fog as the
// built-in meshes (the lit fragment shader is shared), and a depth pass for
// the shadow map. Vertex buffers are made once per model and kept while the
// model lives.

#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/render/GlProgram.h"
#include "engine/render/GlTextureCache.h"
#include "engine/scene3d/Scene3DSystem.h"

namespace engine::render {

struct DrawStats;

class ModelDrawer {
public:
    ModelDrawer();
    ~ModelDrawer();
    ModelDrawer(const ModelDrawer&) = delete;
    ModelDrawer& operator=(const ModelDrawer&) = delete;

    // Decides what is in view and what casts, once a frame before any pass.
    void prepare(const RenderFrame& frame, const std::array<glm::vec4, 6>& viewPlanes,
                 const std::array<glm::vec4, 6>& lightPlanes, bool shadowed);
    // Each draw's triangles go to `submitted`, which flushes them to a software rasteriser's
    // workers every few thousand (the models are most of a town's triangles).
    using Submitted = std::function<void(long triangles)>;
    // Into the bound shadow framebuffer, with its state set up by the caller.
    void drawShadows(const RenderFrame& frame, const glm::mat4& lightViewProj, DrawStats& stats,
                     const Submitted& submitted);
    // The opaque (and blended) primitives; `setLit` sets the shared lighting uniforms on a program.
    template <class SetLit>
    void drawLit(const RenderFrame& frame, GlTextureCache& textures, DrawStats& stats, SetLit&& setLit,
                 const Submitted& submitted) {
        for (auto& p : m_lit) setLit(p);
        drawLitPrimitives(frame, textures, stats, submitted);
    }
    std::size_t visibleCount() const { return m_visible.size(); }

private:
    struct GpuPrimitive {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        int material = -1;
        bool skinned = false;
        bool textured = false;
    };
    struct GpuModel {
        std::weak_ptr<const Model> source;
        std::vector<std::vector<GpuPrimitive>> meshes;  // per model mesh
    };
    GpuModel& gpuModel(const std::shared_ptr<const Model>& model);
    void release(GpuModel& model);
    void drawLitPrimitives(const RenderFrame& frame, GlTextureCache& textures, DrawStats& stats,
                           const Submitted& submitted);
    // Sets the palette for one mesh node: the skin's joints, or the node's own placement.
    void setPalette(GlProgram& program, const ModelDraw& draw, int node);

    // The lit builds: flat-coloured skinned, textured skinned, flat-coloured rigid, textured rigid;
    // then the same four without the shadow lookup, for models wholly outside the shadow box.
    GlProgram m_lit[8];
    GlProgram m_depth[2];  // skinned, rigid
    // What a build's uniforms hold: a model's placement and one of its nodes' palettes.
    struct Placed {
        const ModelDraw* draw = nullptr;
        int node = -1;
    };
    std::unordered_map<const Model*, GpuModel> m_models;
    std::vector<std::size_t> m_visible, m_casters;
    std::vector<float> m_distance;   // from the camera to each model's bounding sphere
    std::vector<char> m_unshadowed;  // wholly outside the shadow box (or no shadows this frame)
    std::vector<glm::mat4> m_palette;  // the placed palette of the node being drawn
};

}  // namespace engine::render
