#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/SceneCulling.h"
#include "engine/render/SceneShaders.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/ParticleSystem.h"

namespace engine::render {

namespace {

glm::vec3 rgb(const Colour& c) { return {c.r, c.g, c.b}; }

// The longest shadow followed when culling casters, in metres (a low sun).
constexpr float kShadowReach = 200.0f;

constexpr int kPassOpaque = 0, kPassBlended = 1, kPassAdditive = 2;
constexpr int kPlain = 0, kTextured = 1;  // the builds of the lit shader, each also
constexpr int kUnshadowed = 2;            // built without the shadow lookup

// How far outside the shadow box a mesh's bounding sphere must lie to be drawn without the
// shadow lookup (which comes to 1 there): a margin for interpolation at its edges.
constexpr float kOutsideShadowMargin = 0.05f;
constexpr int kColumnFloats = 9;          // a marker column's instance data

// A mesh at least this many times wider than high counts as flat (the ground, a road, a floor):
// seen from a standing camera it lies behind what stands on it, so it is drawn last of the
// opaque things and the depth test spares shading it where they cover it.
constexpr float kFlatRatio = 8.0f;

// Triangles between flushes on a software rasteriser: on the benchmark town
// anything from 2,000 to 16,000 measured the same; far fewer would cost more
// in flushes, far more would leave the worker threads waiting.
constexpr long kSoftwareFlushTriangles = 8000;

// Memory freed at the top of the heap that is kept for reuse on a software rasteriser.
[[maybe_unused]] constexpr int kKeptFreedHeap = 64 << 20;

int passOf(const Material& m) {
    if (m.shading() == MaterialShading::Additive) return kPassAdditive;
    return m.colour().a < 0.999f ? kPassBlended : kPassOpaque;
}

}  // namespace

glm::vec3 SceneRenderer::horizonColour(glm::vec3 background) {
    // The haze at the horizon is as bright as the sky above it: a day sky (and anything
    // brighter) keeps the pale haze; a night sky dims it, so the fog of a night scene
    // fades into a dark blue instead of glowing grey.
    constexpr float kDaySkyLuma = 0.29f;
    const float luma = glm::dot(background, glm::vec3(0.2126f, 0.7152f, 0.0722f));
    const float dim = std::clamp(luma / kDaySkyLuma, 0.12f, 1.0f);
    return glm::mix(background, glm::vec3(0.86f, 0.9f, 0.95f) * dim, 0.62f);
}

SceneRenderer::SceneRenderer()
    : m_lit{GlProgram("lit", shaders::kLitVertex, shaders::kLitFragment),
            GlProgram("lit textured", std::string("#define TEXTURED\n") + shaders::kLitVertex,
                      std::string("#define TEXTURED\n") + shaders::kLitFragment),
            GlProgram("lit unshadowed", shaders::kLitVertex, std::string("#define UNSHADOWED\n") + shaders::kLitFragment),
            GlProgram("lit textured unshadowed", std::string("#define TEXTURED\n") + shaders::kLitVertex,
                      std::string("#define TEXTURED\n#define UNSHADOWED\n") + shaders::kLitFragment)},
      m_depth("shadow depth", shaders::kDepthVertex, shaders::kDepthFragment),
      m_sky("sky", shaders::kSkyVertex, shaders::kSkyFragment),
      m_glow("marker glow", shaders::kGlowVertex, shaders::kGlowFragment),
      m_billboard("billboard", shaders::kBillboardVertex, shaders::kBillboardFragment) {
    buildMeshes();
    glGenVertexArrays(1, &m_emptyVao);

    // Billboards: a unit quad of corners plus a stream of per-sprite data.
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &m_quadVao);
    glBindVertexArray(m_quadVao);
    glGenBuffers(1, &m_quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glGenBuffers(1, &m_spriteBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_spriteBuffer);
    for (int i = 0; i < 2; ++i) {
        glEnableVertexAttribArray(1 + i);
        glVertexAttribPointer(1 + i, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(std::uintptr_t(16 * i)));
        glVertexAttribDivisor(1 + i, 1);
    }
    glBindVertexArray(0);

    // The shadow map: a depth texture compared in the sampler (hardware PCF).
    glGenTextures(1, &m_shadowMap);
    glBindTexture(GL_TEXTURE_2D, m_shadowMap);
    allocateShadowMap();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &m_shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_shadowMap, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) m_shadows = false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glGenBuffers(1, &m_instanceBuffer);

    // Marker columns: the cylinder's vertices plus a stream of per-column data, all in one draw.
    const GpuMesh& cylinder = gpuMesh(PrimitiveMesh::Cylinder, MeshDetail::High);
    glGenVertexArrays(1, &m_columnVao);
    glBindVertexArray(m_columnVao);
    glBindBuffer(GL_ARRAY_BUFFER, cylinder.vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(std::uintptr_t(12)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cylinder.ibo);
    glGenBuffers(1, &m_columnBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_columnBuffer);
    const GLint columnSizes[] = {4, 4, 1};
    for (int i = 0, offset = 0; i < 3; offset += columnSizes[i] * 4, ++i) {
        glEnableVertexAttribArray(3 + i);
        glVertexAttribPointer(3 + i, columnSizes[i], GL_FLOAT, GL_FALSE, kColumnFloats * 4,
                              reinterpret_cast<const void*>(std::uintptr_t(offset)));
        glVertexAttribDivisor(3 + i, 1);
    }
    glBindVertexArray(0);

    const auto* glRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (isSoftwareRenderer(glRenderer)) {
        m_flushTriangles = kSoftwareFlushTriangles;
        keepFreedHeap();
    }
}

void SceneRenderer::allocateShadowMap() {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, m_shadowSize, m_shadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
}

void SceneRenderer::setShadowMapSize(int texels) {
    texels = std::clamp(texels, 64, 4096);
    if (texels == m_shadowSize) return;
    m_shadowSize = texels;
    glBindTexture(GL_TEXTURE_2D, m_shadowMap);
    allocateShadowMap();
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool SceneRenderer::isSoftwareRenderer(const char* glRenderer) {
    if (!glRenderer) return false;
    const std::string name(glRenderer);
    return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos;
}

void SceneRenderer::keepFreedHeap() {
#if defined(__GLIBC__)
    // A software rasteriser sorts each frame's triangles into a few megabytes of blocks it
    // frees when the frame is shaded. glibc hands memory freed at the top of its heap back
    // to the system beyond 128 KB, so every frame faulted those pages in again on the
    // drawing thread (a third of its time in the town). Keep up to this much instead.
    static bool done = false;
    if (!done) done = mallopt(M_TRIM_THRESHOLD, kKeptFreedHeap) == 1;
#endif
}

void SceneRenderer::submitted(long triangles, DrawStats& stats) {
    if (m_flushTriangles <= 0) return;
    m_unflushed += triangles;
    if (m_unflushed >= m_flushTriangles) flushSoftware(stats);
}

void SceneRenderer::flushSoftware(DrawStats& stats) {
    if (m_flushTriangles <= 0) return;
    glFlush();
    ++stats.flushes;
    m_unflushed = 0;
}

SceneRenderer::~SceneRenderer() {
    for (auto& shape : m_meshes)
        for (auto& m : shape) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        }
    glDeleteBuffers(1, &m_instanceBuffer);
    glDeleteVertexArrays(1, &m_columnVao);
    glDeleteBuffers(1, &m_columnBuffer);
    glDeleteVertexArrays(1, &m_emptyVao);
    glDeleteVertexArrays(1, &m_quadVao);
    glDeleteBuffers(1, &m_quadVbo);
    glDeleteBuffers(1, &m_spriteBuffer);
    glDeleteFramebuffers(1, &m_shadowFbo);
    glDeleteTextures(1, &m_shadowMap);
}

void SceneRenderer::buildMeshes() {
    const PrimitiveMesh shapes[] = {PrimitiveMesh::Box,      PrimitiveMesh::Sphere, PrimitiveMesh::Capsule,
                                    PrimitiveMesh::Cylinder, PrimitiveMesh::Plane,  PrimitiveMesh::Quad};
    for (PrimitiveMesh shape : shapes) {
        for (int level = 0; level < kMeshDetailCount; ++level) {
            if (level > 0 && !isRound(shape)) break;  // boxes, planes and quads have one cut
            const MeshData& data = primitiveMesh(shape, static_cast<MeshDetail>(level));
            std::vector<float> vertices;
            vertices.reserve(data.positions.size() * 8);
            for (std::size_t i = 0; i < data.positions.size(); ++i) {
                const glm::vec3 n = i < data.normals.size() ? data.normals[i] : glm::vec3(0, 1, 0);
                const glm::vec2 uv = i < data.uvs.size() ? data.uvs[i] : glm::vec2(0);
                vertices.insert(vertices.end(), {data.positions[i].x, data.positions[i].y, data.positions[i].z, n.x,
                                                 n.y, n.z, uv.x, uv.y});
            }
            GpuMesh& m = m_meshes[static_cast<int>(shape)][level];
            glGenVertexArrays(1, &m.vao);
            glBindVertexArray(m.vao);
            glGenBuffers(1, &m.vbo);
            glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                         GL_STATIC_DRAW);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(std::uintptr_t(12)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(std::uintptr_t(24)));
            glGenBuffers(1, &m.ibo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(std::uint32_t)),
                         data.indices.data(), GL_STATIC_DRAW);
            m.indexCount = GLsizei(data.indices.size());
            for (int c = 0; c < 4; ++c) {
                glEnableVertexAttribArray(3 + c);
                glVertexAttribDivisor(3 + c, 1);
            }
        }
    }
    glBindVertexArray(0);
}

void SceneRenderer::bindInstances(const GpuMesh& mesh, std::size_t firstInstance) {
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    // GLES 3.0 has no base instance: each batch points the columns at its own slice.
    const std::size_t base = firstInstance * 16 * sizeof(float);
    for (int c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, 64, reinterpret_cast<const void*>(base + 16 * c));
}

glm::mat4 SceneRenderer::lightMatrix(const RenderFrame& frame, const glm::vec3& cameraPos,
                                     const glm::vec3& cameraForward) const {
    const glm::vec3 dir = glm::normalize(frame.lighting.direction);
    // The shadowed area sits a little ahead of the camera, where the player looks.
    constexpr float kExtent = 24.0f;
    glm::vec3 focus = cameraPos + cameraForward * (kExtent * 0.55f);
    const glm::vec3 up = std::abs(dir.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 view = glm::lookAtLH(focus - dir * 80.0f, focus, up);
    // Snap the focus to whole shadow texels so edges do not crawl as the camera moves.
    const float texel = 2.0f * kExtent / float(m_shadowSize);
    glm::vec4 origin = view * glm::vec4(0, 0, 0, 1);
    glm::vec2 snapped = glm::floor(glm::vec2(origin) / texel) * texel;
    glm::mat4 snap = glm::translate(glm::mat4(1.0f), glm::vec3(snapped - glm::vec2(origin), 0.0f));
    return glm::orthoLH_NO(-kExtent, kExtent, -kExtent, kExtent, 1.0f, 200.0f) * snap * view;
}

void SceneRenderer::drawSky(const RenderFrame& frame, const glm::vec3& cameraPos, glm::vec3 background,
                            DrawStats& stats) {
    m_sky.use();
    m_sky.set("uInverseViewProj", glm::inverse(frame.projection * frame.view));
    m_sky.set("uCamera", cameraPos);
    m_sky.set("uZenith", background);
    const glm::vec3 horizon = horizonColour(background);
    m_sky.set("uHorizon", horizon);
    m_sky.set("uGround", glm::mix(horizon, glm::vec3(0.36f, 0.42f, 0.33f), 0.55f));
    m_sky.set("uToLight", frame.lighting.hasLight ? -glm::normalize(frame.lighting.direction) : glm::vec3(0, -1, 0));
    m_sky.set("uLightColour", frame.lighting.hasLight ? rgb(frame.lighting.colour) * frame.lighting.intensity
                                                      : glm::vec3(0.0f));
    // Drawn on the far plane after the opaque meshes: the depth test keeps it behind them.
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glBindVertexArray(m_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glDepthMask(GL_TRUE);
}

void SceneRenderer::drawShadowMap(const std::vector<Batch>& batches, const glm::mat4& lightViewProj,
                                  DrawStats& stats) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_shadowFbo);
    glViewport(0, 0, m_shadowSize, m_shadowSize);
    // Depth is only written while the depth test is on.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glFrontFace(GL_CW);  // the light's view is left-handed like the camera's
    glCullFace(GL_BACK);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    m_depth.use();
    m_depth.set("uLightViewProj", lightViewProj);
    for (const Batch& b : batches) {
        // Closed shapes write only the faces turned to the light (their far sides may lie under
        // the ground they stand in, and would then shadow nothing). Planes and quads have one
        // side, which must cast whichever way it faces.
        if (b.mesh == PrimitiveMesh::Plane || b.mesh == PrimitiveMesh::Quad) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);
        const GpuMesh& mesh = gpuMesh(b.mesh, b.detail);
        bindInstances(mesh, b.first);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.count));
        ++stats.drawCalls;
        stats.shadowTriangles += long(mesh.indexCount / 3) * long(b.count);
        submitted(long(mesh.indexCount / 3) * long(b.count), stats);
    }
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void SceneRenderer::draw(World& world, glm::ivec2 size, DrawStats& stats) {
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    const float aspect = size.y > 0 ? float(size.x) / float(size.y) : 1.0f;
    scene3d(world).collectFrame(m_frame, aspect);
    const RenderFrame& frame = m_frame;

    glViewport(0, 0, size.x, size.y);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    Camera* camera = frame.camera.get();
    if (!camera) {
        glClearColor(0.08f, 0.08f, 0.1f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    const View view = viewOf(frame, *camera);
    m_unflushed = 0;  // the last frame went out whole with the swap

    // Cull against the view (and the shadow box), then group what is left by shape and material:
    // each group is one instanced draw, its instances nearest first so the depth test spares shading.
    const auto viewPlanes = frustumPlanes(view.viewProj);
    const float lowest = measureMeshes(world, frame, view, size, viewPlanes);
    if (view.shadowed) dropCastersWithoutShadowInView(frame, viewPlanes, lowest);
    m_modelDrawer.prepare(frame, viewPlanes, frustumPlanes(view.lightViewProj), view.shadowed);
    buildBatches(frame);
    stats.meshes += int(m_visible.size());
    uploadInstances();

    if (view.shadowed) {
        drawShadowMap(m_shadowBatches, view.lightViewProj, stats);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_shadowFbo);
        glViewport(0, 0, m_shadowSize, m_shadowSize);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glFrontFace(GL_CW);
        m_modelDrawer.drawShadows(frame, view.lightViewProj, stats,
                                  [&](long triangles) { submitted(triangles, stats); });
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_CULL_FACE);
    }

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target));
    glViewport(0, 0, size.x, size.y);
    glClearColor(view.horizon.r, view.horizon.g, view.horizon.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Left-handed world: faces whose normal points at the camera wind clockwise on screen.
    glFrontFace(GL_CW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    setLitUniforms(frame, view);
    drawMeshPasses(frame, view, stats);
    glDisable(GL_CULL_FACE);
    drawParticles(world, frame, stats);

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
}

SceneRenderer::View SceneRenderer::viewOf(const RenderFrame& frame, const Camera& camera) const {
    View view;
    view.cameraPos = camera.transform().position();
    view.background = rgb(camera.Background);
    view.horizon = horizonColour(view.background);
    view.fieldOfView = camera.FieldOfView;
    view.farClip = camera.FarClip;
    view.shadowed = m_shadows && frame.lighting.hasLight && !frame.meshes.empty();
    view.lightViewProj =
        view.shadowed ? lightMatrix(frame, view.cameraPos, camera.transform().forward()) : glm::mat4(1.0f);
    view.viewProj = frame.projection * frame.view;
    return view;
}

// Bounds, distance and cut of every mesh; which are in view and which may cast
// into the shadow map. Returns the height of the lowest point of any mesh.
float SceneRenderer::measureMeshes(World& world, const RenderFrame& frame, const View& view, glm::ivec2 size,
                                   const std::array<glm::vec4, 6>& viewPlanes) {
    const auto& meshes = frame.meshes;
    const auto lightPlanes = frustumPlanes(view.lightViewProj);
    std::shared_ptr<Material> fallback;
    m_visible.clear();
    m_casters.clear();
    m_distance.resize(meshes.size());
    m_detail.resize(meshes.size());
    m_bounds.resize(meshes.size());
    m_top.resize(meshes.size());
    m_flat.resize(meshes.size());
    m_unshadowed.resize(meshes.size());
    m_resolved.resize(meshes.size());
    float lowest = std::numeric_limits<float>::max();
    // Pixels on screen a metre spans at a distance of one metre.
    const float pixelsPerMetre =
        float(size.y) * 0.5f / std::tan(glm::radians(std::clamp(view.fieldOfView, 1.0f, 179.0f)) * 0.5f);
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        const MeshDraw& d = meshes[i];
        const Material* material = d.material.get();
        if (!material) {
            if (!fallback) fallback = scene3d(world).defaultMaterial();
            material = fallback.get();
        }
        m_resolved[i] = material;
        const MeshData& data = primitiveMesh(d.mesh);
        const glm::vec3 localCentre = (data.boundsMin + data.boundsMax) * 0.5f;
        const float localRadius = glm::length(data.boundsMax - data.boundsMin) * 0.5f;
        const glm::vec3 centre = glm::vec3(d.model * glm::vec4(localCentre, 1.0f));
        const float scale = std::max({glm::length(glm::vec3(d.model[0])), glm::length(glm::vec3(d.model[1])),
                                      glm::length(glm::vec3(d.model[2]))});
        const float radius = localRadius * scale;
        m_distance[i] = glm::length(centre - view.cameraPos);
        if (isRound(d.mesh)) {
            const float round = roundRadius(d.mesh, d.model);
            m_detail[i] = detailFor(d.mesh, round * pixelsPerMetre / std::max(m_distance[i] - radius, 0.01f));
        } else {
            m_detail[i] = MeshDetail::High;
        }
        m_bounds[i] = glm::vec4(centre, radius);
        const glm::vec3 halfExtent = (data.boundsMax - data.boundsMin) * 0.5f;
        const float halfHeight = std::abs(d.model[0][1]) * halfExtent.x + std::abs(d.model[1][1]) * halfExtent.y +
                                 std::abs(d.model[2][1]) * halfExtent.z;
        m_top[i] = centre.y + halfHeight;
        const float halfWidth = std::max(std::abs(d.model[0][0]) * halfExtent.x + std::abs(d.model[1][0]) * halfExtent.y +
                                             std::abs(d.model[2][0]) * halfExtent.z,
                                         std::abs(d.model[0][2]) * halfExtent.x + std::abs(d.model[1][2]) * halfExtent.y +
                                             std::abs(d.model[2][2]) * halfExtent.z);
        m_flat[i] = halfHeight * kFlatRatio <= halfWidth;
        if (sphereInside(viewPlanes, centre, radius)) m_visible.push_back(i);
        m_unshadowed[i] = !view.shadowed || !sphereInside(lightPlanes, centre, radius + kOutsideShadowMargin);
        if (view.shadowed && passOf(*material) == kPassOpaque && material->shading() == MaterialShading::Lit &&
            sphereInside(lightPlanes, centre, radius))
            m_casters.push_back(i);
        // The lowest point of any mesh: no shadow falls further than that.
        lowest = std::min(lowest, centre.y - halfHeight);
    }
    return lowest;
}

// A caster matters only if its shadow can land on something in view: the ground itself
// casts nothing, and the sphere swept along the light down to the lowest point of any mesh
// must touch the view frustum.
void SceneRenderer::dropCastersWithoutShadowInView(const RenderFrame& frame, const std::array<glm::vec4, 6>& viewPlanes,
                                                   float lowest) {
        const glm::vec3 toward = glm::normalize(frame.lighting.direction);
        // The ground's surface: the lowest top of any mesh (a slab of ground has its bottom
        // below it). What reaches no higher than that shades nothing anyone can see.
        if (m_casters.empty()) return;
        const float ground = *std::min_element(m_top.begin(), m_top.end());
        std::erase_if(m_casters, [&](std::size_t i) {
            if (toward.y < 0.0f && m_top[i] <= ground + 0.01f) return true;
            const glm::vec3 centre(m_bounds[i]);
            const float radius = m_bounds[i].w;
            const float reach = toward.y < -0.05f ? (centre.y + radius - lowest) / -toward.y : kShadowReach;
            return !sweptSphereInside(viewPlanes, centre, centre + toward * std::clamp(reach, 0.0f, kShadowReach),
                                      radius);
        });
}

// Sorts what is seen and what casts into instanced batches and writes their instance data.
void SceneRenderer::buildBatches(const RenderFrame& frame) {
    const auto& meshes = frame.meshes;
    auto key = [&](std::size_t i) {
        // Flat ones highest first (a rug before the floor it lies on), then nearest first.
        const int pass = passOf(*m_resolved[i]);
        const bool flat = pass == kPassOpaque && m_flat[i];
        return std::make_tuple(pass, flat, static_cast<int>(meshes[i].mesh), m_detail[i], m_resolved[i],
                               bool(m_unshadowed[i]), flat ? -m_top[i] : 0.0f, m_distance[i]);
    };
    std::sort(m_visible.begin(), m_visible.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    std::sort(m_casters.begin(), m_casters.end(), [&](std::size_t a, std::size_t b) {
        return std::make_pair(meshes[a].mesh, shadowDetail(meshes[a].mesh, m_detail[a])) <
               std::make_pair(meshes[b].mesh, shadowDetail(meshes[b].mesh, m_detail[b]));
    });
    m_batches.clear();
    m_shadowBatches.clear();
    m_instanceData.resize((m_visible.size() + m_casters.size()) * 16);
    std::size_t k = 0;
    for (std::size_t i : m_visible) {
        const MeshDraw& d = meshes[i];
        std::memcpy(&m_instanceData[k * 16], &d.model[0][0], 16 * sizeof(float));
        const Material* material = m_resolved[i];
        const int pass = passOf(*material);
        const bool flat = pass == kPassOpaque && m_flat[i];
        const bool unshadowed = m_unshadowed[i];
        if (m_batches.empty() || m_batches.back().mesh != d.mesh || m_batches.back().detail != m_detail[i] ||
            m_batches.back().material != material || m_batches.back().flat != flat ||
            m_batches.back().unshadowed != unshadowed)
            m_batches.push_back({d.mesh, m_detail[i], material, pass, k, 0, flat, m_distance[i], m_top[i], unshadowed});
        Batch& b = m_batches.back();
        ++b.count;
        b.top = std::max(b.top, m_top[i]);
        ++k;
    }
    // Opaque batches front to back as far as batching allows: what stands nearest first (each
    // batch's instances are already nearest first), then the flat ones highest first (a road
    // before the ground it lies on). Blended and additive ones keep their order.
    std::stable_sort(m_batches.begin(), m_batches.end(), [](const Batch& a, const Batch& b) {
        if (a.pass != b.pass) return a.pass < b.pass;
        if (a.pass != kPassOpaque) return false;
        if (a.flat != b.flat) return b.flat;
        return a.flat ? a.top > b.top : a.nearest < b.nearest;
    });
    for (std::size_t i : m_casters) {
        const MeshDraw& d = meshes[i];
        std::memcpy(&m_instanceData[k * 16], &d.model[0][0], 16 * sizeof(float));
        const MeshDetail detail = shadowDetail(d.mesh, m_detail[i]);
        if (m_shadowBatches.empty() || m_shadowBatches.back().mesh != d.mesh || m_shadowBatches.back().detail != detail)
            m_shadowBatches.push_back({d.mesh, detail, m_resolved[i], kPassOpaque, k, 0});
        ++m_shadowBatches.back().count;
        ++k;
    }
}

void SceneRenderer::uploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    const std::size_t bytes = m_instanceData.size() * sizeof(float);
    if (bytes > m_instanceCapacity) {
        m_instanceCapacity = std::max<std::size_t>(bytes, m_instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), m_instanceData.data());
}

void SceneRenderer::setLitUniforms(const RenderFrame& frame, const View& view) {
    for (GlProgram& lit : m_lit) applyLitUniforms(lit, frame, view);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, m_shadowMap);
}

void SceneRenderer::applyLitUniforms(GlProgram& lit, const RenderFrame& frame, const View& view) {
    const Lighting& l = frame.lighting;
    const float farClip = view.farClip;
    {
        lit.use();
        lit.set("uViewProj", view.viewProj);
        lit.set("uLightViewProj", view.lightViewProj);
        lit.set("uShadowOn", view.shadowed ? 1.0f : 0.0f);
        lit.set("uToLight", l.hasLight ? -glm::normalize(l.direction) : glm::vec3(0, 1, 0));
        lit.set("uLightColour", l.hasLight ? rgb(l.colour) * l.intensity : glm::vec3(0.0f));
        lit.set("uAmbient", rgb(l.ambient));
        lit.set("uCamera", view.cameraPos);
        lit.set("uFogColour", view.horizon);
        lit.set("uFog", glm::vec2(std::min(farClip * 0.5f, 90.0f), std::min(farClip, 340.0f)));
        lit.set("uShadowMap", 2);
        lit.set("uMainTex", 0);
        lit.set("uEmissionMap", 1);
    }
}

void SceneRenderer::drawBatch(const Batch& b, GlProgram*& current, DrawStats& stats) {
    const Material& m = *b.material;
    // Planes and quads are seen from both sides (a ground seen from below, a sign).
    const bool twoSided = b.mesh == PrimitiveMesh::Plane || b.mesh == PrimitiveMesh::Quad;
    if (twoSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    auto mainTex = m.texture(Material::kMainTex);
    auto emissionMap = m.texture(Material::kEmissionMap);
    // Flat-coloured materials skip the texture reads (and the texture coordinates).
    const bool textured = mainTex || emissionMap;
    GlProgram& lit = m_lit[(textured ? kTextured : kPlain) + (b.unshadowed ? kUnshadowed : 0)];
    if (current != &lit) {
        lit.use();
        current = &lit;
    }
    lit.set("uColour", glm::vec4(m.colour().r, m.colour().g, m.colour().b, m.colour().a));
    lit.set("uEmission", rgb(m.emission()));
    lit.set("uShading", m.shading() == MaterialShading::Lit ? 0 : m.shading() == MaterialShading::Unlit ? 1 : 2);
    if (textured) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_textures.get(mainTex));
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m_textures.get(emissionMap));
    }
    const GpuMesh& mesh = gpuMesh(b.mesh, b.detail);
    bindInstances(mesh, b.first);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.count));
    ++stats.drawCalls;
    stats.triangles += long(mesh.indexCount / 3) * long(b.count);
    submitted(long(mesh.indexCount / 3) * long(b.count), stats);
}

// Opaque meshes that stand, the models, the flat opaque meshes (each nearer thing first, so the
// depth test spares shading what it covers), then the sky, then blended and additive meshes.
void SceneRenderer::drawMeshPasses(const RenderFrame& frame, const View& view, DrawStats& stats) {
    GlProgram* current = nullptr;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    auto batch = m_batches.begin();
    for (; batch != m_batches.end() && batch->pass == kPassOpaque && !batch->flat; ++batch)
        drawBatch(*batch, current, stats);
    m_modelDrawer.drawLit(
        frame, m_textures, stats, [&](GlProgram& lit) { applyLitUniforms(lit, frame, view); },
        [&](long triangles) { submitted(triangles, stats); });
    current = nullptr;
    for (; batch != m_batches.end() && batch->pass == kPassOpaque; ++batch) drawBatch(*batch, current, stats);
    // The sky fills what the opaque things left uncovered, under the see-through ones.
    drawSky(frame, view.cameraPos, view.background, stats);
    current = nullptr;
    // The rest of the frame is light on triangles: let a software rasteriser start shading now.
    flushSoftware(stats);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    for (int pass : {kPassBlended, kPassAdditive}) {
        if (pass == kPassBlended) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else glBlendFunc(GL_ONE, GL_ONE);
        for (; batch != m_batches.end() && batch->pass == pass; ++batch) drawBatch(*batch, current, stats);
    }
}

void SceneRenderer::drawParticles(World& world, const RenderFrame& frame, DrawStats& stats) {
    if (frame.particles.empty()) return;
    Camera* camera = frame.camera.get();
    const glm::vec3 cameraPos = camera->transform().position();
    const glm::mat4 viewProj = frame.projection * frame.view;
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);

    // Columns first (one instanced draw), then every sprite of every system in one stream.
    m_spriteData.clear();
    m_columnData.clear();
    std::vector<float> rings;
    for (const auto& ref : frame.particles) {
        ParticleSystem* ps = ref.get();
        if (!ps) continue;
        ++stats.particleSystems;
        const glm::vec3 origin = ps->transform().position();
        const glm::vec3 colour = rgb(ps->StartColour);
        const float glow = ps->glow();
        if (ps->Look == ParticleLook::Marker && glow > 0.0f) {
            m_columnData.insert(m_columnData.end(), {origin.x, origin.y, origin.z, ps->ColumnRadius, colour.r, colour.g,
                                                     colour.b, glow, ps->ColumnHeight});
            rings.insert(rings.end(), {origin.x, origin.y + 0.03f, origin.z, ps->ColumnRadius * 1.5f, colour.r, colour.g,
                                       colour.b, glow});
        }
        const float scale = ps->Look == ParticleLook::Marker ? std::max(glow, 0.0f) : 1.0f;
        for (const Particle& p : ps->particles()) {
            const float life = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
            const float fade = std::min(life * 8.0f, 1.0f) * (1.0f - life);
            const glm::vec3 at = origin + p.position;
            m_spriteData.insert(m_spriteData.end(), {at.x, at.y, at.z, p.size, colour.r, colour.g, colour.b,
                                                     ps->StartColour.a * fade * scale});
        }
    }
    (void)world;
    if (!m_columnData.empty()) {
        m_glow.use();
        m_glow.set("uViewProj", viewProj);
        m_glow.set("uCamera", cameraPos);
        glBindBuffer(GL_ARRAY_BUFFER, m_columnBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_columnData.size() * sizeof(float)), m_columnData.data(),
                     GL_STREAM_DRAW);
        glBindVertexArray(m_columnVao);
        const GpuMesh& cylinder = gpuMesh(PrimitiveMesh::Cylinder, MeshDetail::High);
        glDrawElementsInstanced(GL_TRIANGLES, cylinder.indexCount, GL_UNSIGNED_INT, nullptr,
                                GLsizei(m_columnData.size() / kColumnFloats));
        ++stats.drawCalls;
    }
    m_billboard.use();
    m_billboard.set("uViewProj", viewProj);
    glBindVertexArray(m_quadVao);
    auto stream = [&](const std::vector<float>& data, glm::vec3 a, glm::vec3 b, int shape) {
        if (data.empty()) return;
        glBindBuffer(GL_ARRAY_BUFFER, m_spriteBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
        m_billboard.set("uAxisA", a);
        m_billboard.set("uAxisB", b);
        m_billboard.set("uShape", shape);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(data.size() / 8));
        ++stats.drawCalls;
    };
    stream(rings, glm::vec3(1, 0, 0), glm::vec3(0, 0, 1), 1);
    const glm::mat4& view = frame.view;
    const glm::vec3 right(view[0][0], view[1][0], view[2][0]);
    const glm::vec3 up(view[0][1], view[1][1], view[2][1]);
    stream(m_spriteData, right, up, 0);
}

}  // namespace engine::render
