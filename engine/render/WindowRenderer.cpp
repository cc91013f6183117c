#include "engine/render/WindowRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/AdScreen.h"

namespace engine::render {

WindowRenderer::WindowRenderer(World& world, std::optional<std::filesystem::path> font)
    : m_world(world),
      m_scene(std::make_unique<SceneRenderer>()),
      m_text(std::make_unique<TextRenderer>(std::move(font))),
      m_batch(std::make_unique<QuadBatch>()),
      m_ui(std::make_unique<UiRenderer>(m_scene->textures(), *m_text)),
      m_services(world) {
    m_batch->setWhite(m_scene->textures().white());
    if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) m_glRenderer = name;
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
    return quality;
}

WindowRenderer::~WindowRenderer() = default;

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

void WindowRenderer::drawScene(World& world, glm::ivec2 size) {
    const glm::ivec2 scene = sceneSize(size);
    if (scene == size) {
        m_sceneTarget.reset();
        m_scene->draw(world, size, m_sceneStats);
        return;
    }
    // Drawn smaller into a target of its own, then stretched into whatever was bound (the
    // window, or a test's target), which the interface is then drawn into at full size.
    GLint drawTarget = 0, readTarget = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawTarget);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readTarget);
    if (!m_sceneTarget || m_sceneTarget->size() != scene) {
        m_sceneTarget.reset();
        try {
            m_sceneTarget = std::make_unique<OffscreenTarget>(scene);
        } catch (const std::exception& e) {
            // A driver that cannot make the target still shows the game, at full size.
            Log::warning(std::string("the scene cannot be drawn at a smaller size (") + e.what() +
                         "); it is drawn at the window's full size");
            m_renderScale = 1.0f;
            m_scene->draw(world, size, m_sceneStats);
            return;
        }
    }
    m_sceneTarget->bind();
    m_scene->draw(world, scene, m_sceneStats);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_sceneTarget->framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawTarget));
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, scene.x, scene.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readTarget));
    glViewport(0, 0, size.x, size.y);
}

void WindowRenderer::drawFrame(World& world, glm::ivec2 size) {
    m_sceneStats.reset();
    drawScene(world, size);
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
    m_batch->end();
    m_interfaceCalls = m_batch->drawCalls();
    m_text->endFrame();
    m_scene->textures().collect();
}

}  // namespace engine::render
