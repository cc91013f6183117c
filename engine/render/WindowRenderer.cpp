#include "engine/render/WindowRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/AdScreen.h"

namespace engine::render {

namespace {

// One triangle over the whole viewport, reading the scaled scene with the sampler's linear filter.
constexpr const char* kUpscaleVertex = R"(
out vec2 vUv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kUpscaleFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform float uDim;
layout(location = 0) out vec4 outColour;
void main() { outColour = vec4(texture(uScene, vUv).rgb * uDim, 1.0); }
)";

// Rectangles given in the window's pixels, reading the scaled scene (and the kept
// interface) where they lie: the same texture coordinates the one triangle above gives.
constexpr const char* kRectsVertex = R"(
layout(location = 0) in vec2 aPosition;
uniform vec2 uScreen;
out vec2 vUv;
void main() {
    vUv = aPosition / uScreen;
    gl_Position = vec4(vUv * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The kept interface (premultiplied alpha, the window's size) read texel for texel, to be
// blended over the stretched scene with (1, 1 - alpha): what drawing the interface over the
// scene gives. A plain texture read, so a software rasteriser can blend it as a copy.
constexpr const char* kPictureFragment = R"(
in vec2 vUv;
uniform sampler2D uPicture;
layout(location = 0) out vec4 outColour;
void main() { outColour = texture(uPicture, vUv); }
)";

// Cells of the window, in pixels a side, by which the kept interface's extent is told.
constexpr int kComposeCell = 16;

// Binds a framebuffer for drawing and puts the previous bindings back when it goes.
class BoundTarget {
public:
    explicit BoundTarget(GLuint fbo) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_draw);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_read);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    }
    ~BoundTarget() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(m_draw));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(m_read));
    }
    BoundTarget(const BoundTarget&) = delete;
    BoundTarget& operator=(const BoundTarget&) = delete;

private:
    GLint m_draw = 0, m_read = 0;
};

// An RGBA colour texture of the given size, clamped at its edges, for a framebuffer to draw into.
// bgra: stored blue first. Mesa's software rasteriser lays such pictures over a framebuffer
// without depth by quick copying and blending paths (a few times faster than shading each
// pixel), which it has only for that order; it picks the order the pixels are given in when
// the format is left unsized.
GLuint makeColourTexture(glm::ivec2 size, GLint filter, bool bgra) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (bgra)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.x, size.y, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// Whether the bound draw framebuffer has a depth buffer (the window's own, or an attachment).
// A query the driver refuses counts as one: the scene then goes straight in, as it always did.
bool boundTargetHasDepth() {
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    GLint type = GL_FRAMEBUFFER_DEFAULT;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, framebuffer == 0 ? GL_DEPTH : GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    return type != GL_NONE;
}

}  // namespace

// A picture drawn off the screen: a colour texture read with the given filter (the scaled
// scene is stretched with a linear one, the kept interface read texel for texel), with a
// depth buffer when 3D is drawn into it.
class WindowRenderer::Picture {
public:
    Picture(glm::ivec2 size, GLint filter, bool depth, bool bgra) : m_size(size) {
        m_colour = makeColourTexture(size, filter, bgra);
        glGenFramebuffers(1, &m_fbo);
        BoundTarget bound(m_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colour, 0);
        if (depth) {
            glGenRenderbuffers(1, &m_depth);
            glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
        }
        m_complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    ~Picture() {
        glDeleteFramebuffers(1, &m_fbo);
        glDeleteTextures(1, &m_colour);
        if (m_depth) glDeleteRenderbuffers(1, &m_depth);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    glm::ivec2 size() const { return m_size; }
    bool complete() const { return m_complete; }
    GLuint framebuffer() const { return m_fbo; }
    GLuint colour() const { return m_colour; }

private:
    glm::ivec2 m_size;
    GLuint m_fbo = 0, m_colour = 0, m_depth = 0;
    bool m_complete = false;
};

WindowRenderer::WindowRenderer(World& world, std::optional<std::filesystem::path> font)
    : m_world(world),
      m_scene(std::make_unique<SceneRenderer>()),
      m_text(std::make_unique<TextRenderer>(std::move(font))),
      m_batch(std::make_unique<QuadBatch>()),
      m_ui(std::make_unique<UiRenderer>(m_scene->textures(), *m_text)),
      m_services(world) {
    m_batch->setWhite(m_scene->textures().white());
    if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) m_glRenderer = name;
    m_bgraPictures = SceneRenderer::isSoftwareRenderer(m_glRenderer.c_str()) && !contextIsGles();
}

void WindowRenderer::setRenderScale(float scale) {
    m_renderScale = std::isfinite(scale) ? std::clamp(scale, kMinRenderScale, kMaxRenderScale) : 1.0f;
}

glm::ivec2 WindowRenderer::sceneSize(glm::ivec2 window) const {
    if (m_renderScale >= 1.0f) return window;
    const glm::vec2 scaled = glm::round(glm::vec2(window) * m_renderScale);
    return glm::max(glm::ivec2(scaled), glm::ivec2(1));
}

RenderQuality WindowRenderer::chooseQuality(std::optional<float> playerScale) {
    m_shadingThreads = softwareShadingThreads(std::getenv("LP_NUM_THREADS"), cpusAvailableToProcess());
    const RenderQuality quality = chooseRenderQuality(m_glRenderer, m_shadingThreads, playerScale);
    setRenderScale(quality.renderScale);
    m_scene->setShadowMapSize(quality.shadowMapSize);
    m_scene->setShadows(quality.shadows);
    return quality;
}

WindowRenderer::~WindowRenderer() {
    if (m_emptyVao) glDeleteVertexArrays(1, &m_emptyVao);
    if (m_rectsVao) glDeleteVertexArrays(1, &m_rectsVao);
    if (m_rectsVbo) glDeleteBuffers(1, &m_rectsVbo);
}

std::optional<glm::ivec2> WindowRenderer::sceneTargetSize() const {
    if (!m_sceneTarget) return std::nullopt;
    return m_sceneTarget->size();
}

std::optional<glm::ivec2> WindowRenderer::interfaceTargetSize() const {
    if (!m_interfaceTarget) return std::nullopt;
    return m_interfaceTarget->size();
}

void WindowRenderer::setSize(glm::ivec2 pixels) {
    m_size = glm::max(pixels, glm::ivec2(1));
    if (auto* ads = m_world.service<services::AdScreen>()) ads->setScreenSize(m_size.x, m_size.y);
}

void WindowRenderer::render(World& world) {
    drawFrame(world, m_size);
    if (afterDraw) afterDraw(m_size);
}

std::vector<std::string> WindowRenderer::overlayLines(World& world) const {
    char line[160];
    std::vector<std::string> lines;
    const double last = m_frameStats.last() * 1000.0;
    std::snprintf(line, sizeof line, "frame %.1f ms (%.0f fps)  median %.1f  p95 %.1f", last,
                  last > 0 ? 1000.0 / last : 0.0, m_frameStats.percentile(50) * 1000.0,
                  m_frameStats.percentile(95) * 1000.0);
    lines.emplace_back(line);
    std::snprintf(line, sizeof line, "draw calls %d (world %d, interface %d)", m_sceneStats.drawCalls + m_interfaceCalls,
                  m_sceneStats.drawCalls, m_interfaceCalls);
    lines.emplace_back(line);
    std::snprintf(line, sizeof line, "objects %zu  meshes %d  particle systems %d", world.objectCount(),
                  m_sceneStats.meshes, m_sceneStats.particleSystems);
    lines.emplace_back(line);
    std::snprintf(line, sizeof line, "triangles %ld  shadow triangles %ld", m_sceneStats.triangles,
                  m_sceneStats.shadowTriangles);
    lines.emplace_back(line);
    return lines;
}

bool WindowRenderer::drawSceneScaled(World& world, glm::ivec2 scene) {
    if (!m_sceneTarget || m_sceneTarget->size() != scene) {
        m_sceneTarget.reset();
        auto made = std::make_unique<Picture>(scene, GL_LINEAR, true, m_bgraPictures);
        if (!made->complete()) {
            // A driver that cannot make the target still shows the game, at full size.
            Log::warning("the scene cannot be drawn into a picture of its own (its framebuffer is incomplete); it "
                         "is drawn straight into the window at its full size");
            m_renderScale = 1.0f;
            m_scenePictureFailed = true;
            return false;
        }
        m_sceneTarget = std::move(made);
    }
    if (!m_upscale) {
        m_upscale = std::make_unique<GlProgram>("upscale", kUpscaleVertex, kUpscaleFragment);
        glGenVertexArrays(1, &m_emptyVao);
    }
    GLint drawTarget = 0, readTarget = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawTarget);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readTarget);
    glBindFramebuffer(GL_FRAMEBUFFER, m_sceneTarget->framebuffer());
    m_scene->draw(world, scene, m_sceneStats);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawTarget));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readTarget));
    return true;
}

void WindowRenderer::upscale(glm::ivec2 size, float dim) {
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    m_upscale->use();
    m_upscale->set("uScene", 0);
    m_upscale->set("uDim", dim);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_sceneTarget->colour());
    glBindVertexArray(m_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

bool WindowRenderer::composeKept(glm::ivec2 size, float dim) {
    if (!m_interfaceTarget || m_interfaceTarget->size() != size) {
        m_interfaceTarget.reset();
        m_interfaceValid = false;
        auto made = std::make_unique<Picture>(size, GL_NEAREST, false, m_bgraPictures);
        if (!made->complete()) {
            Log::warning("the interface cannot be kept in a picture of its own (its framebuffer is incomplete); it "
                         "is drawn every frame");
            m_keepInterface = false;
            return false;
        }
        m_interfaceTarget = std::move(made);
    }
    if (!m_stretchRects) {
        m_stretchRects = std::make_unique<GlProgram>("upscale rectangles", kRectsVertex, kUpscaleFragment);
        m_keptPicture = std::make_unique<GlProgram>("kept interface", kRectsVertex, kPictureFragment);
        glGenVertexArrays(1, &m_rectsVao);
        glGenBuffers(1, &m_rectsVbo);
        glBindVertexArray(m_rectsVao);
        glBindBuffer(GL_ARRAY_BUFFER, m_rectsVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        glBindVertexArray(0);
    }
    // Drawn again where anything in it differs from the last frame drawn, a texture made
    // since counting as different (a label or sprite may now have another's name).
    std::optional<ClipRect> area = ClipRect{{0.0f, 0.0f}, glm::vec2(size)};
    if (m_interfaceValid) {
        const std::uint64_t drawnAt = m_interfaceTextures;
        area = m_batch->changedArea([drawnAt](GLuint texture) { return textureMadeAt(texture) > drawnAt; });
    }
    m_interfaceRedrawn = area.has_value();
    m_interfaceRedrawnArea = area;
    if (!area) {
        m_batch->discard();
    } else {
        BoundTarget bound(m_interfaceTarget->framebuffer());
        glViewport(0, 0, size.x, size.y);
        // Only the changed rectangle is cleared and drawn again, everything in it in order.
        glEnable(GL_SCISSOR_TEST);
        const glm::ivec2 lo(glm::floor(area->min)), hi(glm::ceil(area->max));
        glScissor(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        // The batch's blending (alpha added as one minus what lies under) leaves the picture
        // premultiplied over a transparent start.
        m_batch->end(area);
        m_interfaceTextures = texturesMade();
        m_interfaceValid = true;
    }
    // The scene stretched over the whole window, then the kept picture blended over it only
    // in the cells it holds anything in (they change only when it is drawn again): elsewhere
    // it is clear and would leave the scene as it is. On a software rasteriser both passes
    // are a good part of the frame, and the second reads the picture where it is needed alone.
    if (area || m_coverVertices < 0) placeComposition(size);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m_rectsVao);
    glBindTexture(GL_TEXTURE_2D, m_sceneTarget->colour());
    m_stretchRects->use();
    m_stretchRects->set("uScene", 0);
    m_stretchRects->set("uDim", dim);
    m_stretchRects->set("uScreen", glm::vec2(size));
    glDrawArrays(GL_TRIANGLES, 0, 6);
    if (m_coverVertices > 0) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, m_interfaceTarget->colour());
        m_keptPicture->use();
        m_keptPicture->set("uPicture", 0);
        m_keptPicture->set("uScreen", glm::vec2(size));
        glDrawArrays(GL_TRIANGLES, 6, m_coverVertices);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void WindowRenderer::placeComposition(glm::ivec2 size) {
    m_interfaceCover = cellRects(m_batch->drawnCells(kComposeCell), size).flagged;
    std::vector<float> corners;
    corners.reserve((m_interfaceCover.size() + 1) * 12);
    auto add = [&corners](const ClipRect& r) {
        corners.insert(corners.end(), {r.min.x, r.min.y, r.max.x, r.min.y, r.max.x, r.max.y,  //
                                       r.min.x, r.min.y, r.max.x, r.max.y, r.min.x, r.max.y});
    };
    add(ClipRect{{0.0f, 0.0f}, glm::vec2(size)});  // the window, for the stretch
    for (const ClipRect& r : m_interfaceCover) add(r);
    m_coverVertices = GLsizei(m_interfaceCover.size() * 6);
    glBindBuffer(GL_ARRAY_BUFFER, m_rectsVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(corners.size() * sizeof(float)), corners.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void WindowRenderer::drawFrame(World& world, glm::ivec2 size) {
    m_sceneStats.reset();
    const glm::ivec2 scene = sceneSize(size);
    // Below full scale the scene goes into a picture of its own, and at full scale too when
    // what it is drawn for has no depth buffer (a window made without one).
    const bool scaled =
        !m_scenePictureFailed && (scene != size || !boundTargetHasDepth()) && drawSceneScaled(world, scene);
    if (!scaled) {
        m_sceneTarget.reset();
        m_scene->draw(world, size, m_sceneStats);
    }
    m_batch->begin(size);
    m_ui->draw(world, size, *m_batch);
    const glm::vec2 screen(size);
    m_services.draw(*m_batch, *m_ui, screen);
    const float unit = std::max(1.0f, std::min(screen.x, screen.y) / 720.0f);
    if (m_notice) {
        if (auto notice = m_notice()) {
            const glm::vec2 half(320 * unit, 28 * unit);
            const glm::vec2 centre(screen.x * 0.5f, 90 * unit);
            m_batch->rect(centre - half, centre + half, {0.08f, 0.09f, 0.12f, 0.85f});
            m_ui->drawLabel(*m_batch, *notice, {centre - half, centre + half}, int(20 * unit), glm::vec4(1),
                            TextAlignment::MiddleCenter);
        }
    }
    if (m_overlay) {
        const auto lines = overlayLines(world);
        const int px = int(16 * unit);
        const float lineHeight = float(px) * 1.35f;
        const glm::vec2 min(8 * unit, screen.y - 8 * unit - lineHeight * float(lines.size()) - 8 * unit);
        const glm::vec2 max(min.x + 460 * unit, screen.y - 8 * unit);
        m_batch->rect(min, max, {0.0f, 0.0f, 0.0f, 0.6f});
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const float top = max.y - 6 * unit - lineHeight * float(i);
            m_ui->drawLabel(*m_batch, lines[i], {{min.x + 8 * unit, top - lineHeight}, {max.x, top}}, px,
                            {0.75f, 1.0f, 0.75f, 1.0f}, TextAlignment::MiddleLeft, nullptr, false);
        }
    }
    // The scaled scene is stretched over the window under the interface; a popup's dimming
    // backdrop is folded into that pass instead of filling the window once more.
    m_interfaceRedrawn = true;
    m_interfaceRedrawnArea = ClipRect{{0.0f, 0.0f}, glm::vec2(size)};
    const float dim = scaled ? m_batch->foldBackdrops() : 1.0f;
    if (!(scaled && m_keepInterface && composeKept(size, dim))) {
        m_interfaceTarget.reset();
        m_interfaceValid = false;
        m_interfaceCover.clear();
        m_coverVertices = -1;
        if (scaled) upscale(size, dim);
        m_batch->end();
    }
    m_interfaceCalls = m_batch->drawCalls();
    m_text->endFrame();
    m_scene->textures().collect();
}

}  // namespace engine::render
