#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/ParticleSystem.h"

namespace engine::render {

namespace {

// --- Shaders ------------------------------------------------------------------
// Instanced meshes: the model matrix comes as four per-instance columns.
constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
#ifdef TEXTURED
out vec2 vUv;
#endif
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Inverse-transpose of a rotation times a scale, without inverting a matrix per vertex.
    vec3 squared = vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz), dot(aModel2.xyz, aModel2.xyz));
    vNormal = mat3(model) * (aNormal / max(squared, vec3(1e-8)));
    vWorld = world.xyz;
#ifdef TEXTURED
    vUv = aUv;
#endif
    gl_Position = uViewProj * world;
}
)";

constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
uniform mat4 uLightViewProj;
uniform vec4 uColour;
uniform vec3 uEmission;
uniform int uShading;            // 0 lit, 1 unlit, 2 additive
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uMainTex;
uniform sampler2D uEmissionMap;
#endif
uniform sampler2DShadow uShadowMap;
uniform float uShadowOn;
uniform vec3 uToLight;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
uniform vec3 uCamera;
uniform vec3 uFogColour;
uniform vec2 uFog;               // start, end
layout(location = 0) out vec4 outColour;

float shadowFactor(vec3 n) {
    vec4 shadow = uLightViewProj * vec4(vWorld, 1.0);
    vec3 p = shadow.xyz / shadow.w * 0.5 + 0.5;
    if (uShadowOn < 0.5 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.003 * (1.0 - clamp(dot(n, uToLight), 0.0, 1.0));
    // Four taps half a texel apart, each already a blend of the four nearest texels by the
    // sampler's linear compare: edges fade over about two texels instead of stepping.
    vec2 texel = 0.5 / vec2(textureSize(uShadowMap, 0));
    float z = p.z - bias;
    return 0.25 * (texture(uShadowMap, vec3(p.xy + vec2(-texel.x, -texel.y), z)) +
                   texture(uShadowMap, vec3(p.xy + vec2(texel.x, -texel.y), z)) +
                   texture(uShadowMap, vec3(p.xy + vec2(-texel.x, texel.y), z)) +
                   texture(uShadowMap, vec3(p.xy + vec2(texel.x, texel.y), z)));
}

void main() {
#ifdef TEXTURED
    vec4 base = texture(uMainTex, vUv) * uColour;
    vec3 emission = uEmission * texture(uEmissionMap, vUv).rgb;
#else
    vec4 base = uColour;
    vec3 emission = uEmission;
#endif
    vec3 colour;
    if (uShading == 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float diffuse = max(dot(n, uToLight), 0.0);
        // A touch of sky from above and bounce from below keeps unlit sides readable.
        vec3 ambient = uAmbient * mix(0.78, 1.12, n.y * 0.5 + 0.5);
        colour = base.rgb * (ambient + uLightColour * diffuse * shadowFactor(n)) + emission;
    } else {
        colour = base.rgb + emission;
    }
    float distance = length(vWorld - uCamera);
    float fog = clamp((distance - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    if (uShading == 2) {
        outColour = vec4(colour * base.a * (1.0 - fog), 1.0);
    } else {
        outColour = vec4(mix(colour, uFogColour, fog * fog), base.a);
    }
}
)";

constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";

constexpr const char* kDepthFragment = R"(
layout(location = 0) out vec4 outColour;
void main() { outColour = vec4(1.0); }
)";

// A full-screen triangle; the fragment works out its view ray and colours it.
constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    // On the far plane: drawn after the opaque meshes, only the uncovered pixels are shaded.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProj;
uniform vec3 uCamera;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uToLight;
uniform vec3 uLightColour;
layout(location = 0) out vec4 outColour;
void main() {
    vec4 far = uInverseViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCamera);
    vec3 colour;
    if (dir.y >= 0.0) {
        colour = mix(uHorizon, uZenith, smoothstep(0.0, 0.55, dir.y));
    } else {
        colour = mix(uHorizon, uGround, smoothstep(0.0, 0.12, -dir.y));
    }
    float sun = max(dot(dir, uToLight), 0.0);
    colour += uLightColour * (pow(sun, 400.0) * 0.9 + pow(sun, 12.0) * 0.12);
    outColour = vec4(colour, 1.0);
}
)";

// The marker's column: brightest at the foot, fading upwards, with bright rims.
constexpr const char* kGlowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 aColumn;  // foot centre, radius
layout(location = 4) in vec4 aLook;    // colour, glow
layout(location = 5) in float aHeight;
uniform mat4 uViewProj;
out float vHeight;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vLook;
void main() {
    // The unit cylinder (2 tall, 1 across, centred) stretched over the column. Its side
    // normals stay horizontal and its cap normals vertical, so they need no transform.
    vec3 world = aColumn.xyz + vec3(0.0, aHeight * 0.5, 0.0) +
                 aPosition * vec3(aColumn.w * 2.0, aHeight * 0.5, aColumn.w * 2.0);
    vHeight = aPosition.y * 0.5 + 0.5;
    vNormal = aNormal;
    vWorld = world;
    vLook = aLook;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

constexpr const char* kGlowFragment = R"(
in float vHeight;
in vec3 vNormal;
in vec3 vWorld;
in vec4 vLook;
uniform vec3 uCamera;
layout(location = 0) out vec4 outColour;
void main() {
    vec3 view = normalize(uCamera - vWorld);
    float rim = 1.0 - abs(dot(normalize(vNormal), view));
    float fade = pow(clamp(1.0 - vHeight, 0.0, 1.0), 1.4);
    float caps = step(0.99, abs(vNormal.y));  // the end discs would read as a lid
    float strength = vLook.a * fade * (0.25 + 0.75 * rim * rim) * (1.0 - caps);
    outColour = vec4(vLook.rgb * strength, 1.0);
}
)";

// Camera-facing (or ground-lying) quads: particles and the marker's ring.
constexpr const char* kBillboardVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreSize;
layout(location = 2) in vec4 aColour;
uniform mat4 uViewProj;
uniform vec3 uAxisA;
uniform vec3 uAxisB;
out vec2 vLocal;
out vec4 vColour;
void main() {
    vec3 world = aCentreSize.xyz + (uAxisA * aCorner.x + uAxisB * aCorner.y) * aCentreSize.w;
    vLocal = aCorner;
    vColour = aColour;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

constexpr const char* kBillboardFragment = R"(
in vec2 vLocal;
in vec4 vColour;
uniform int uShape;  // 0 soft dot, 1 ring
layout(location = 0) out vec4 outColour;
void main() {
    float r = length(vLocal);
    float a;
    if (uShape == 0) {
        a = 1.0 - smoothstep(0.2, 1.0, r);
    } else {
        a = smoothstep(0.55, 0.8, r) * (1.0 - smoothstep(0.85, 1.0, r)) + 0.25 * (1.0 - smoothstep(0.0, 0.8, r));
    }
    outColour = vec4(vColour.rgb * vColour.a * a, 1.0);
}
)";

glm::vec3 rgb(const Colour& c) { return {c.r, c.g, c.b}; }

// The six planes of a view-projection's frustum (Gribb and Hartmann), each as normal and distance.
std::array<glm::vec4, 6> frustumPlanes(const glm::mat4& m) {
    const glm::mat4 t = glm::transpose(m);
    std::array<glm::vec4, 6> p = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (auto& plane : p) plane /= glm::length(glm::vec3(plane));
    return p;
}

bool isRound(PrimitiveMesh shape) {
    return shape == PrimitiveMesh::Sphere || shape == PrimitiveMesh::Capsule || shape == PrimitiveMesh::Cylinder;
}

// The radius, in metres, of the circles a round shape is cut into: its outline
// is faceted at that radius (the unit shapes are 1 across).
float roundRadius(PrimitiveMesh shape, const glm::mat4& model) {
    const float x = glm::length(glm::vec3(model[0])), y = glm::length(glm::vec3(model[1])),
                z = glm::length(glm::vec3(model[2]));
    // A sphere's rings are cut as finely as its segments; a capsule's and a cylinder's
    // circles lie across their Y axis.
    return 0.5f * (shape == PrimitiveMesh::Sphere ? std::max({x, y, z}) : std::max(x, z));
}

// Which cut of a round shape to draw: the coarsest whose facets stay within
// about a pixel and a half of the true outline (a chord of n segments misses a
// circle of radius r by r (1 - cos(pi / n)): 0.076 r for 8, 0.034 r for 12).
MeshDetail detailFor(PrimitiveMesh shape, float radiusOnScreen) {
    if (!isRound(shape)) return MeshDetail::High;  // one cut only
    if (radiusOnScreen < 20.0f) return MeshDetail::Low;
    if (radiusOnScreen < 44.0f) return MeshDetail::Medium;
    return MeshDetail::High;
}

// Shadows are soft-edged and a few centimetres a texel: a round shape casts
// with one cut less than it is drawn with.
MeshDetail shadowDetail(PrimitiveMesh shape, MeshDetail drawn) {
    if (!isRound(shape)) return MeshDetail::High;  // one cut only
    return drawn == MeshDetail::High ? MeshDetail::Medium : MeshDetail::Low;
}

bool sphereInside(const std::array<glm::vec4, 6>& planes, const glm::vec3& centre, float radius) {
    for (const auto& plane : planes)
        if (glm::dot(glm::vec3(plane), centre) + plane.w < -radius) return false;
    return true;
}

// Whether a sphere moved from `from` to `to` may touch the frustum: false only when the
// whole sweep lies beyond one plane (conservative near the frustum's corners).
bool sweptSphereInside(const std::array<glm::vec4, 6>& planes, const glm::vec3& from, const glm::vec3& to,
                       float radius) {
    for (const auto& plane : planes) {
        const glm::vec3 n(plane);
        if (glm::dot(n, from) + plane.w < -radius && glm::dot(n, to) + plane.w < -radius) return false;
    }
    return true;
}

// The longest shadow followed when culling casters, in metres (a low sun).
constexpr float kShadowReach = 200.0f;

constexpr int kPassOpaque = 0, kPassBlended = 1, kPassAdditive = 2;
constexpr int kPlain = 0, kTextured = 1;  // the two builds of the lit shader
constexpr int kColumnFloats = 9;          // a marker column's instance data

// Triangles between flushes on a software rasteriser: on the benchmark town
// anything from 2,000 to 16,000 measured the same; far fewer would cost more
// in flushes, far more would leave the worker threads waiting.
constexpr long kSoftwareFlushTriangles = 8000;

int passOf(const Material& m) {
    if (m.shading() == MaterialShading::Additive) return kPassAdditive;
    return m.colour().a < 0.999f ? kPassBlended : kPassOpaque;
}

}  // namespace

glm::vec3 SceneRenderer::horizonColour(glm::vec3 background) {
    return glm::mix(background, glm::vec3(0.86f, 0.9f, 0.95f), 0.62f);
}

SceneRenderer::SceneRenderer()
    : m_lit{GlProgram("lit", kLitVertex, kLitFragment),
            GlProgram("lit textured", std::string("#define TEXTURED\n") + kLitVertex,
                      std::string("#define TEXTURED\n") + kLitFragment)},
      m_depth("shadow depth", kDepthVertex, kDepthFragment),
      m_sky("sky", kSkyVertex, kSkyFragment),
      m_glow("marker glow", kGlowVertex, kGlowFragment),
      m_billboard("billboard", kBillboardVertex, kBillboardFragment) {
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
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, m_shadowSize, m_shadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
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
    if (isSoftwareRenderer(glRenderer)) m_flushTriangles = kSoftwareFlushTriangles;
}

bool SceneRenderer::isSoftwareRenderer(const char* glRenderer) {
    if (!glRenderer) return false;
    const std::string name(glRenderer);
    return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos;
}

void SceneRenderer::submitted(long triangles) {
    if (m_flushTriangles <= 0) return;
    m_unflushed += triangles;
    if (m_unflushed >= m_flushTriangles) flushSoftware();
}

void SceneRenderer::flushSoftware() {
    if (m_flushTriangles <= 0) return;
    glFlush();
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
        submitted(long(mesh.indexCount / 3) * long(b.count));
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
    const glm::vec3 cameraPos = camera->transform().position();
    const glm::vec3 cameraForward = camera->transform().forward();
    const glm::vec3 background = rgb(camera->Background);

    const bool shadowed = m_shadows && frame.lighting.hasLight && !frame.meshes.empty();
    const glm::mat4 lightViewProj = shadowed ? lightMatrix(frame, cameraPos, cameraForward) : glm::mat4(1.0f);
    const glm::mat4 viewProj = frame.projection * frame.view;

    // Cull against the view (and the shadow box), then group what is left by shape and material:
    // each group is one instanced draw, its instances nearest first so the depth test spares shading.
    const auto& meshes = frame.meshes;
    const auto viewPlanes = frustumPlanes(viewProj);
    const auto lightPlanes = frustumPlanes(lightViewProj);
    std::shared_ptr<Material> fallback;
    m_visible.clear();
    m_casters.clear();
    m_distance.resize(meshes.size());
    m_detail.resize(meshes.size());
    m_bounds.resize(meshes.size());
    m_top.resize(meshes.size());
    m_resolved.resize(meshes.size());
    float lowest = std::numeric_limits<float>::max();
    // Pixels on screen a metre spans at a distance of one metre.
    const float pixelsPerMetre =
        float(size.y) * 0.5f / std::tan(glm::radians(std::clamp(camera->FieldOfView, 1.0f, 179.0f)) * 0.5f);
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
        m_distance[i] = glm::length(centre - cameraPos);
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
        if (sphereInside(viewPlanes, centre, radius)) m_visible.push_back(i);
        if (shadowed && passOf(*material) == kPassOpaque && material->shading() == MaterialShading::Lit &&
            sphereInside(lightPlanes, centre, radius))
            m_casters.push_back(i);
        // The lowest point of any mesh: no shadow falls further than that.
        lowest = std::min(lowest, centre.y - halfHeight);
    }
    // A caster matters only if its shadow can land on something in view: nothing lies below
    // the lowest floor (the ground itself casts nothing), and the sphere swept along the light
    // down to that floor must touch the view frustum.
    if (shadowed) {
        const glm::vec3 toward = glm::normalize(frame.lighting.direction);
        std::erase_if(m_casters, [&](std::size_t i) {
            if (toward.y < 0.0f && m_top[i] <= lowest + 0.01f) return true;
            const glm::vec3 centre(m_bounds[i]);
            const float radius = m_bounds[i].w;
            const float reach = toward.y < -0.05f ? (centre.y + radius - lowest) / -toward.y : kShadowReach;
            return !sweptSphereInside(viewPlanes, centre, centre + toward * std::clamp(reach, 0.0f, kShadowReach),
                                      radius);
        });
    }
    auto key = [&](std::size_t i) {
        return std::make_tuple(passOf(*m_resolved[i]), static_cast<int>(meshes[i].mesh), m_detail[i], m_resolved[i],
                               m_distance[i]);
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
        if (m_batches.empty() || m_batches.back().mesh != d.mesh || m_batches.back().detail != m_detail[i] ||
            m_batches.back().material != material)
            m_batches.push_back({d.mesh, m_detail[i], material, passOf(*material), k, 0});
        ++m_batches.back().count;
        ++k;
    }
    for (std::size_t i : m_casters) {
        const MeshDraw& d = meshes[i];
        std::memcpy(&m_instanceData[k * 16], &d.model[0][0], 16 * sizeof(float));
        const MeshDetail detail = shadowDetail(d.mesh, m_detail[i]);
        if (m_shadowBatches.empty() || m_shadowBatches.back().mesh != d.mesh || m_shadowBatches.back().detail != detail)
            m_shadowBatches.push_back({d.mesh, detail, m_resolved[i], kPassOpaque, k, 0});
        ++m_shadowBatches.back().count;
        ++k;
    }
    stats.meshes += int(m_visible.size());
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    const std::size_t bytes = m_instanceData.size() * sizeof(float);
    if (bytes > m_instanceCapacity) {
        m_instanceCapacity = std::max<std::size_t>(bytes, m_instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), m_instanceData.data());

    if (shadowed) drawShadowMap(m_shadowBatches, lightViewProj, stats);

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target));
    glViewport(0, 0, size.x, size.y);
    const glm::vec3 horizon = horizonColour(background);
    glClearColor(horizon.r, horizon.g, horizon.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Left-handed world: faces whose normal points at the camera wind clockwise on screen.
    glFrontFace(GL_CW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    const Lighting& l = frame.lighting;
    const float farClip = camera->FarClip;
    for (GlProgram& lit : m_lit) {
        lit.use();
        lit.set("uViewProj", viewProj);
        lit.set("uLightViewProj", lightViewProj);
        lit.set("uShadowOn", shadowed ? 1.0f : 0.0f);
        lit.set("uToLight", l.hasLight ? -glm::normalize(l.direction) : glm::vec3(0, 1, 0));
        lit.set("uLightColour", l.hasLight ? rgb(l.colour) * l.intensity : glm::vec3(0.0f));
        lit.set("uAmbient", rgb(l.ambient));
        lit.set("uCamera", cameraPos);
        lit.set("uFogColour", horizon);
        lit.set("uFog", glm::vec2(std::min(farClip * 0.5f, 90.0f), std::min(farClip, 340.0f)));
        lit.set("uShadowMap", 2);
    }
    m_lit[kTextured].set("uMainTex", 0);
    m_lit[kTextured].set("uEmissionMap", 1);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, m_shadowMap);

    GlProgram* current = nullptr;
    for (int pass = kPassOpaque; pass <= kPassAdditive; ++pass) {
        if (pass == kPassOpaque) {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        } else {
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
            if (pass == kPassBlended) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            else glBlendFunc(GL_ONE, GL_ONE);
        }
        for (const Batch& b : m_batches) {
            if (b.pass != pass) continue;
            const Material& m = *b.material;
            // Planes and quads are seen from both sides (a ground seen from below, a sign).
            const bool twoSided = b.mesh == PrimitiveMesh::Plane || b.mesh == PrimitiveMesh::Quad;
            if (twoSided) glDisable(GL_CULL_FACE);
            else glEnable(GL_CULL_FACE);
            auto mainTex = m.texture(Material::kMainTex);
            auto emissionMap = m.texture(Material::kEmissionMap);
            // Flat-coloured materials skip the texture reads (and the texture coordinates).
            GlProgram& lit = m_lit[mainTex || emissionMap ? kTextured : kPlain];
            if (current != &lit) {
                lit.use();
                current = &lit;
            }
            lit.set("uColour", glm::vec4(m.colour().r, m.colour().g, m.colour().b, m.colour().a));
            lit.set("uEmission", rgb(m.emission()));
            lit.set("uShading", m.shading() == MaterialShading::Lit ? 0 : m.shading() == MaterialShading::Unlit ? 1 : 2);
            if (&lit == &m_lit[kTextured]) {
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
            submitted(long(mesh.indexCount / 3) * long(b.count));
        }
        if (pass == kPassOpaque) {
            // The sky fills what the opaque meshes left uncovered, under the see-through ones.
            drawSky(frame, cameraPos, background, stats);
            current = nullptr;
            // The rest of the frame is light on triangles: let a software rasteriser start shading now.
            flushSoftware();
        }
    }
    glDisable(GL_CULL_FACE);
    drawParticles(world, frame, stats);

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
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
