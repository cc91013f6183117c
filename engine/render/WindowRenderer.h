#pragma once
// Everything the window shows in one frame, in order: the world through its
// active camera, the interface, what the services put on the screen (ads,
// consent dialogs, the share notice) and, when toggled with F3, the
// frame-time overlay. Added to the window's world as an engine system, it
// draws at the frame's render step; tests and benchmarks call drawFrame()
// on a world of their own with an offscreen target bound.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/EngineSystem.h"
#include "engine/render/FrameStats.h"
#include "engine/render/GlProgram.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/ServicesOverlay.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/UiRenderer.h"

namespace engine {
class World;
}

namespace engine::render {

class WindowRenderer final : public EngineSystem {
public:
    // Needs a current GL context for as long as it lives.
    explicit WindowRenderer(World& world, std::optional<std::filesystem::path> font = TextRenderer::findDefaultFont());
    ~WindowRenderer() override;

    // The drawable size in pixels; the interface and the ad screen follow it.
    void setSize(glm::ivec2 pixels);
    glm::ivec2 size() const { return m_size; }

    // The 3D scene is drawn at this fraction of the window's size into a target
    // of its own and stretched over the window with a linear filter; the
    // interface, the services and the overlay are drawn over it at the
    // window's full size. 1 (the default) draws the scene straight into the
    // window, as it always did. Clamped to kMinRenderScale..kMaxRenderScale.
    void setRenderScale(float scale);
    float renderScale() const { return m_renderScale; }
    // The size the scene is drawn at for a window of that size (at least 1 x 1).
    glm::ivec2 sceneSize(glm::ivec2 window) const;
    // The size of the scaled scene's target, made at the first frame drawn below full size
    // or into a framebuffer without depth (none at scale 1 into one with depth, where the
    // scene goes straight in).
    std::optional<glm::ivec2> sceneTargetSize() const;

    // Below full scale the interface is drawn into a window-sized picture of its own
    // (premultiplied alpha) that is laid over the scene in the same pass that stretches
    // the scene, and drawn again only when a frame's interface differs from the last one
    // drawn: a still interface costs one texture read a pixel instead of a redraw. Off,
    // or at scale 1, the interface is drawn straight over the scene every frame.
    void setInterfaceKept(bool kept) { m_keepInterface = kept; }
    bool interfaceKept() const { return m_keepInterface; }
    // The size of the kept interface picture; none while the interface is drawn straight.
    std::optional<glm::ivec2> interfaceTargetSize() const;
    // Whether the last frame drew the interface (false: it reused the kept picture all
    // through), and where, when it was kept (the whole window when drawn straight).
    bool interfaceRedrawn() const { return m_interfaceRedrawn; }
    std::optional<ClipRect> interfaceRedrawnArea() const { return m_interfaceRedrawnArea; }
    // Where the last frame laid the kept picture over the scene: whole cells of the window
    // holding everything it draws (elsewhere the stretched scene shows alone). Empty while
    // the interface is drawn straight.
    const std::vector<ClipRect>& interfaceCover() const { return m_interfaceCover; }

    // Picks the render scale and the shadow map for this context's renderer
    // (GL_RENDERER) and the threads a software rasteriser shades with, applies
    // them, and returns the choice. playerScale: the player's scale, if given.
    RenderQuality chooseQuality(std::optional<float> playerScale);
    const std::string& glRenderer() const { return m_glRenderer; }
    // The threads a software rasteriser shades with, as chooseQuality() found them.
    int shadingThreads() const { return m_shadingThreads; }

    void render(World& world) override;
    void drawFrame(World& world, glm::ivec2 size);

    bool overlayShown() const { return m_overlay; }
    void setOverlayShown(bool shown) { m_overlay = shown; }
    void toggleOverlay() { m_overlay = !m_overlay; }
    FrameStats& frameStats() { return m_frameStats; }

    // Draw calls of the last frame: the world's and the interface's.
    const DrawStats& sceneStats() const { return m_sceneStats; }
    int interfaceDrawCalls() const { return m_interfaceCalls; }
    // The lines of the frame-time overlay, as drawn.
    std::vector<std::string> overlayLines(World& world) const;

    ServicesOverlay& services() { return m_services; }
    SceneRenderer& scene() { return *m_scene; }
    void setNoticeSource(std::function<std::optional<std::string>()> source) { m_notice = std::move(source); }
    // Called after each frame is drawn, before the picture is shown (screenshots).
    std::function<void(glm::ivec2 size)> afterDraw;

private:
    class Picture;
    // Draws the scene into the scaled target; false when it must go straight into the window.
    bool drawSceneScaled(World& world, glm::ivec2 scene);
    // The scaled scene stretched over the bound target (linear filter), times dim.
    void upscale(glm::ivec2 size, float dim);
    // Brings the kept interface picture up to date with the batch (drawing it only when it
    // changed) and lays it over the stretched scene in one pass; false when it cannot be kept.
    bool composeKept(glm::ivec2 size, float dim);
    // Splits the window into the rectangles the kept picture is laid over and the rest.
    void placeComposition(glm::ivec2 size);

    World& m_world;
    glm::ivec2 m_size{1280, 720};
    std::unique_ptr<SceneRenderer> m_scene;
    float m_renderScale = 1.0f;
    std::unique_ptr<Picture> m_sceneTarget;
    std::unique_ptr<GlProgram> m_upscale;
    std::unique_ptr<GlProgram> m_stretchRects;
    std::unique_ptr<GlProgram> m_keptPicture;
    GLuint m_rectsVao = 0, m_rectsVbo = 0;  // the window's rectangle, then the cover's
    GLsizei m_coverVertices = -1;           // -1: not placed since the picture was made
    bool m_bgraPictures = false;
    bool m_scenePictureFailed = false;  // the driver could not make it: the scene goes straight in
    std::vector<ClipRect> m_interfaceCover;
    std::unique_ptr<Picture> m_interfaceTarget;
    bool m_keepInterface = true;
    bool m_interfaceValid = false;     // the kept picture holds what the batch last drew
    bool m_interfaceRedrawn = true;
    std::optional<ClipRect> m_interfaceRedrawnArea;
    std::uint64_t m_interfaceTextures = 0;  // texturesMade() when it was drawn
    GLuint m_emptyVao = 0;
    std::string m_glRenderer;
    int m_shadingThreads = 1;
    std::unique_ptr<TextRenderer> m_text;
    std::unique_ptr<QuadBatch> m_batch;
    std::unique_ptr<UiRenderer> m_ui;
    ServicesOverlay m_services;
    FrameStats m_frameStats;
    DrawStats m_sceneStats;
    int m_interfaceCalls = 0;
    bool m_overlay = false;
    std::function<std::optional<std::string>()> m_notice;
};

}  // namespace engine::render
