#pragma once
// Draws what the world's active camera sees: a sky that meets a hazy ground
// at the horizon, every mesh renderer lit by the scene's directional light
// and ambient colour with a shadow map around the point the camera looks
// at, and the particle systems (the checkpoint marker's glowing, pulsing
// column with motes rising through it; sparks). Meshes are drawn instanced,
// one draw per shape and material, so a town of a few thousand boxes costs a
// few dozen draw calls.
//
// Needs a current OpenGL 3.3 core (or GLES 3.0) context; every call draws
// into the framebuffer bound at the time.

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/render/GlProgram.h"
#include "engine/render/GlTextureCache.h"
#include "engine/render/ModelDrawer.h"
#include "engine/scene3d/Scene3DSystem.h"

namespace engine {
class Camera;
class World;
}

namespace engine::render {

struct DrawStats {
    int drawCalls = 0;
    int meshes = 0;           // mesh renderers drawn
    int particleSystems = 0;  // particle systems drawn
    long triangles = 0;       // mesh triangles sent for the view
    long shadowTriangles = 0; // and for the shadow map
    int flushes = 0;          // commands flushed mid-frame for a software rasteriser
    void reset() { *this = DrawStats{}; }
};

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears the target and draws the world as its active camera sees it; a
    // world without an active camera is a plain dark screen.
    void draw(World& world, glm::ivec2 size, DrawStats& stats);

    bool shadows() const { return m_shadows; }
    void setShadows(bool on) { m_shadows = on; }
    // The shadow map's side in texels (default 1024). A smaller map covers the
    // same square with coarser texels and costs a software rasteriser less to
    // fill and to sample. Clamped to 64..4096.
    int shadowMapSize() const { return m_shadowSize; }
    void setShadowMapSize(int texels);
    GlTextureCache& textures() { return m_textures; }

    // Software rasterisers (Mesa's llvmpipe) sort a frame's triangles into
    // screen tiles on the calling thread and shade the tiles on worker threads
    // only once the commands are flushed. Flushing every few thousand
    // triangles lets the workers shade one part of the frame while the next
    // is sorted. 0 = never flush mid-frame, the right thing for a GPU (a
    // tiled mobile GPU would write its tiles out at each flush). Set from the
    // GL_RENDERER string when the renderer is made.
    long flushTriangles() const { return m_flushTriangles; }
    void setFlushTriangles(long triangles) { m_flushTriangles = std::max(triangles, 0L); }
    static bool isSoftwareRenderer(const char* glRenderer);
    // Also on a software rasteriser (glibc builds): the heap keeps what is freed at its top
    // for reuse, up to 64 MB, instead of handing it back to the system and faulting it in
    // again every frame. Process-wide; made once, by the first renderer that needs it.
    static void keepFreedHeap();

    // The colours the sky is made of for a camera background (the zenith) and the light.
    static glm::vec3 horizonColour(glm::vec3 background);

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct Batch {
        PrimitiveMesh mesh;
        MeshDetail detail;
        const Material* material;
        int pass;  // 0 opaque, 1 blended, 2 additive
        std::size_t first, count;
        bool flat = false;    // floors and slabs: drawn after what stands on them
        float nearest = 0.0f; // the distance of its nearest instance
        float top = 0.0f;     // the height of its highest instance's top
        bool unshadowed = false;  // wholly outside the shadow box: drawn without the lookup
    };
    // What one frame's camera and light make of the scene.
    struct View {
        glm::vec3 cameraPos{0.0f};
        glm::vec3 background{0.0f};  // the camera's background: the sky's zenith
        glm::vec3 horizon{0.0f};     // the sky at the horizon, and the fog
        float fieldOfView = 60.0f;
        float farClip = 1000.0f;
        bool shadowed = false;
        glm::mat4 viewProj{1.0f};
        glm::mat4 lightViewProj{1.0f};
    };
    View viewOf(const RenderFrame& frame, const Camera& camera) const;
    float measureMeshes(World& world, const RenderFrame& frame, const View& view, glm::ivec2 size,
                        const std::array<glm::vec4, 6>& viewPlanes);
    void dropCastersWithoutShadowInView(const RenderFrame& frame, const std::array<glm::vec4, 6>& viewPlanes,
                                        float lowest);
    void buildBatches(const RenderFrame& frame);
    void uploadInstances();
    void setLitUniforms(const RenderFrame& frame, const View& view);
    // The frame's light, shadow and fog on one lit program (the meshes' and the models').
    void applyLitUniforms(GlProgram& lit, const RenderFrame& frame, const View& view);
    void drawMeshPasses(const RenderFrame& frame, const View& view, DrawStats& stats);
    void drawBatch(const Batch& b, GlProgram*& current, DrawStats& stats);

    void buildMeshes();
    void allocateShadowMap();  // the bound texture, at m_shadowSize
    const GpuMesh& gpuMesh(PrimitiveMesh shape, MeshDetail detail) const {
        return m_meshes[static_cast<int>(shape)][static_cast<int>(detail)];
    }
    void bindInstances(const GpuMesh& mesh, std::size_t firstInstance);
    // Every draw of the frame (meshes and models, both passes) reports its triangles here.
    void submitted(long triangles, DrawStats& stats);
    void flushSoftware(DrawStats& stats);
    void drawSky(const RenderFrame& frame, const glm::vec3& cameraPos, glm::vec3 background, DrawStats& stats);
    void drawShadowMap(const std::vector<Batch>& batches, const glm::mat4& lightViewProj, DrawStats& stats);
    void drawParticles(World& world, const RenderFrame& frame, DrawStats& stats);
    glm::mat4 lightMatrix(const RenderFrame& frame, const glm::vec3& cameraPos, const glm::vec3& cameraForward) const;

    // Flat-coloured and textured materials, and the same for what lies outside the shadow box.
    GlProgram m_lit[4];
    GlProgram m_depth, m_sky, m_glow, m_billboard;
    GpuMesh m_meshes[6][kMeshDetailCount];
    GLuint m_instanceBuffer = 0;
    std::size_t m_instanceCapacity = 0;
    GLuint m_emptyVao = 0;
    GLuint m_quadVao = 0, m_quadVbo = 0, m_spriteBuffer = 0;
    GLuint m_shadowFbo = 0, m_shadowMap = 0;
    int m_shadowSize = 1024;
    bool m_shadows = true;
    long m_flushTriangles = 0;
    long m_unflushed = 0;
    GlTextureCache m_textures;
    ModelDrawer m_modelDrawer;
    std::vector<float> m_instanceData;
    std::vector<float> m_spriteData;
    std::vector<float> m_columnData;
    GLuint m_columnVao = 0, m_columnBuffer = 0;
    std::vector<std::size_t> m_visible, m_casters;
    std::vector<float> m_distance;
    std::vector<MeshDetail> m_detail;
    std::vector<glm::vec4> m_bounds;  // world bounding sphere: centre, radius
    std::vector<float> m_top;         // world height of the highest point
    std::vector<char> m_flat;         // far wider than high: a floor, a road, the ground
    std::vector<char> m_unshadowed;   // wholly outside the shadow box (or no shadows this frame)
    std::vector<const Material*> m_resolved;
    std::vector<Batch> m_batches, m_shadowBatches;
    RenderFrame m_frame;
};

}  // namespace engine::render
