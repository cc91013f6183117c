#pragma once
// Draws a world's interface over the 3D view: every enabled root canvas in
// sort order, each element in hierarchy order (later children on top), the
// way pointer routing sees them. Images show their sprite (or plain colour)
// tinted, with partial fills; labels go through SDL_ttf at the canvas's
// scale; canvas groups' alpha multiplies in; masks clip what lies below them;
// buttons, sliders and other selectables look pressed while held and greyed
// while not interactable.

#include <array>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/GlTextureCache.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiLayout.h"

namespace engine {
class Object;
class World;
class Button;
}  // namespace engine

namespace engine::render {

// How a selectable's graphic is tinted for its state.
struct SelectableTint {
    static constexpr float kPressed = 0.72f;        // rgb multiplier while held
    static constexpr float kDisabled = 0.5f;        // rgb multiplier while not interactable
    static constexpr float kDisabledAlpha = 0.65f;  // alpha multiplier while not interactable
};

// The ring around the button that keys and controller buttons would press (UiFocus).
struct FocusRing {
    static constexpr glm::vec4 kColour{1.0f, 0.84f, 0.29f, 1.0f};
    static constexpr float kWidth = 6.0f;  // canvas units
    static constexpr float kGap = 4.0f;    // canvas units between the button and the ring
};

class UiRenderer {
public:
    UiRenderer(GlTextureCache& textures, TextRenderer& text);

    // Draws every canvas of the world into the bound framebuffer (screen pixels).
    void draw(World& world, glm::ivec2 screen, QuadBatch& batch);

    // A label placed in a screen rectangle; returns the rectangle it took (empty when nothing was drawn).
    ScreenRect drawLabel(QuadBatch& batch, const std::string& text, const ScreenRect& area, int pixelSize,
                         glm::vec4 colour, TextAlignment alignment, const std::filesystem::path* font = nullptr,
                         bool wrap = true);

    int elementsDrawn() const { return m_elements; }

private:
    void drawNode(World& world, Object& object, const Object& canvasObject, std::optional<ClipRect> clip,
                  QuadBatch& batch);

    GlTextureCache& m_textures;
    TextRenderer& m_text;
    int m_elements = 0;
    const Button* m_focused = nullptr;  // the focused button of this frame, ringed when drawn
};

}  // namespace engine::render
