/*
 * Walks a world's active canvases and fills a quad batch with their images, focus ring and labels.
 * Layout runs first at the screen's size, then a recursion from each canvas draws every node
 * before its children, so deeper and later elements land on top. The clip rectangle is handed down
 * by value and narrows at masks, so one branch cannot affect its siblings. The caller begins and
 * ends the batch around this.
 */
#include "engine/render/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/UiGeometry.h"
#include "engine/scene3d/Scene3DSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiFocus.h"
#include "engine/ui/UiSystem.h"

namespace engine::render {

namespace {

// The alpha passed in replaces the colour's own, which is not read here.
glm::vec4 tintFor(const Object& object, const Colour& colour, float alpha) {
    glm::vec4 c(colour.r, colour.g, colour.b, alpha);
    // The selectable on the element, or the one whose graphic this is (a button's child image).
    const Selectable* selectable = object.getComponent<Selectable>();
    if (!selectable) selectable = object.getComponentInParent<Selectable>();
    // A label under a button that has its own image therefore keeps its colour while the button's
    // image darkens; under a button without one, the child takes the tint.
    if (selectable && selectable->object().getComponent<Image>() != nullptr &&
        &selectable->object() != &object)
        selectable = nullptr;  // a parent with its own image shows the state on that one
    if (selectable) {
        // Not interactable wins over pressed: opaque white becomes 0.5 grey at alpha 0.65, while
        // pressed gives 0.72 grey with alpha unchanged.
        if (!selectable->isInteractable()) {
            c = glm::vec4(glm::vec3(c) * SelectableTint::kDisabled, c.a * SelectableTint::kDisabledAlpha);
        } else if (selectable->isPressed()) {
            c = glm::vec4(glm::vec3(c) * SelectableTint::kPressed, c.a);
        }
    }
    return c;
}

// Without a first rectangle the second stands alone. Disjoint ones give an inverted result, such
// as min 120 and max 100, which drawNode tests for with empty() before drawing.
std::optional<ClipRect> intersect(std::optional<ClipRect> a, const ScreenRect& b) {
    ClipRect r{b.min, b.max};
    if (a) {
        r.min = glm::max(r.min, a->min);
        r.max = glm::min(r.max, a->max);
    }
    return r;
}

// The floors of 2 pixels keep the ring visible on small canvases: at scale 0.25 the gap would be 1
// and the width 1.5. The side strips fit between the bottom and top ones, so no corner is covered
// twice.
void drawFocusRing(QuadBatch& batch, const ScreenRect& bounds, float scale) {
    const float gap = std::max(2.0f, FocusRing::kGap * scale);
    const float width = std::max(2.0f, FocusRing::kWidth * scale);
    const glm::vec2 inMin = bounds.min - gap, inMax = bounds.max + gap;
    const glm::vec2 outMin = inMin - width, outMax = inMax + width;
    batch.rect({outMin.x, outMin.y}, {outMax.x, inMin.y}, FocusRing::kColour);
    batch.rect({outMin.x, inMax.y}, {outMax.x, outMax.y}, FocusRing::kColour);
    batch.rect({outMin.x, inMin.y}, {inMin.x, inMax.y}, FocusRing::kColour);
    batch.rect({inMax.x, inMin.y}, {outMax.x, inMax.y}, FocusRing::kColour);
}

}  // namespace

UiRenderer::UiRenderer(GlTextureCache& textures, TextRenderer& text) : m_textures(textures), m_text(text) {}

void UiRenderer::draw(World& world, glm::ivec2 screen, QuadBatch& batch) {
    // Reset before the early return, so a world without an interface reports 0.
    m_elements = 0;
    UiSystem* ui = UiSystem::of(world);
    if (!ui) return;
    // Size, then layout, then the walk: drawNode reads the rectangles from layout and does not
    // compute them.
    ui->setScreenSize(glm::vec2(screen));
    ui->layout();
    UiFocus* focus = UiFocus::of(world);
    // Fetched anew each frame and null without a focus, so no button from an earlier frame is
    // compared.
    m_focused = focus ? focus->focused() : nullptr;
    for (Canvas* canvas : ui->canvasesInOrder()) {
        if (!canvas->isActiveAndEnabled()) continue;
        drawNode(world, canvas->object(), canvas->object(), std::nullopt, batch);
    }
    // Drops the last node's clip so that what the caller adds next is not cut by it.
    batch.setClip(std::nullopt);
}

ScreenRect UiRenderer::drawLabel(QuadBatch& batch, const std::string& text, const ScreenRect& area, int pixelSize,
                                 glm::vec4 colour, TextAlignment alignment, const std::filesystem::path* font,
                                 bool wrap) {
    // The enum counts row by row: value 5 gives column 2 and row 1, right and middle.
    const int column = static_cast<int>(alignment) % 3;  // left, centre, right
    const int row = static_cast<int>(alignment) / 3;     // upper, middle, lower
    const TextAlign align = column == 0 ? TextAlign::Left : column == 1 ? TextAlign::Centre : TextAlign::Right;
    // At least 1, because a width of 0 would turn wrapping off in a very narrow area.
    const int wrapWidth = wrap ? std::max(1, int(std::floor(area.size().x))) : 0;
    const TextRenderer::Label* label = m_text.label(text, pixelSize, wrapWidth, align, font);
    if (!label) return {};
    const glm::vec2 size(label->size);
    glm::vec2 at;
    at.x = column == 0 ? area.min.x : column == 1 ? area.centre().x - size.x * 0.5f : area.max.x - size.x;
    // Screen y grows upwards, so upper text hangs from the top edge: a label 30 high in an area
    // from 0 to 100 starts at 70.
    at.y = row == 0 ? area.max.y - size.y : row == 1 ? area.centre().y - size.y * 0.5f : area.min.y;
    at = glm::round(at);  // whole pixels keep glyphs sharp
    // Label textures are stored top row first.
    batch.rect(at, at + size, colour, label->texture, glm::vec4(0, 1, 1, 0));
    return {at, at + size};
}

void UiRenderer::drawNode(World& world, Object& object, const Object& canvasObject, std::optional<ClipRect> clip,
                          QuadBatch& batch) {
    if (!object.activeInHierarchy()) return;
    // The root canvas was checked in draw; a disabled canvas further down hides its whole subtree
    // here.
    if (&object != &canvasObject) {
        if (auto* nested = object.getComponent<Canvas>(); nested && !nested->enabled()) return;
    }
    const LocalRect local = ui::lastRectOf(object);
    // An element without area draws nothing itself, but its children are still visited below.
    const bool hasArea = local.size().x > 0 && local.size().y > 0;
    if (hasArea && !(clip && clip->empty())) {
        const std::array<glm::vec2, 4> corners = ui::screenCorners(object, local);
        batch.setClip(clip);
        if (auto* image = object.getComponent<Image>(); image && image->enabled()) {
            const glm::vec4 colour = tintFor(object, image->Colour, image->visibleAlpha());
            if (colour.a > 0.0f) {
                // Texture 0 stays when no sprite is named or found, leaving the plain colour.
                GLuint texture = 0;
                glm::vec4 uv(0, 0, 1, 1);
                if (!image->Sprite.path.empty()) {
                    if (auto sprite = scene3d(world).sprite(image->Sprite)) {
                        texture = m_textures.get(sprite->texture());
                        uv = sprite->uvRect();
                    }
                }
                // Follows the element's own edges from corner 0, so a partial fill turns with a
                // rotated element.
                auto toScreen = [&](glm::vec2 u) {
                    return corners[0] + u.x * (corners[1] - corners[0]) + u.y * (corners[3] - corners[0]);
                };
                // Maps the same point into the sprite's rectangle, so a half fill shows half the
                // picture instead of squeezing it: between 0.5 and 0.75, a point at 0.5 reads
                // 0.625.
                auto toUv = [&](glm::vec2 u) { return glm::vec2(uv.x + u.x * (uv.z - uv.x), uv.y + u.y * (uv.w - uv.y)); };
                if (image->Fill == FillMethod::None) {
                    batch.quad(corners, uv, colour, texture);
                } else {
                    for (const UnitTriangle& t : fillTriangles(image->Fill, image->fillAmount(), image->FillOrigin)) {
                        const glm::vec2 p[3] = {toScreen(t[0]), toScreen(t[1]), toScreen(t[2])};
                        const glm::vec2 q[3] = {toUv(t[0]), toUv(t[1]), toUv(t[2])};
                        batch.triangle(p, q, colour, texture);
                    }
                }
                ++m_elements;
            }
        }
        // Drawn over the element's image but under its label and children, within the same clip,
        // so a mask above can cut the ring.
        if (m_focused && &m_focused->object() == &object) {
            UiSystem* ui = UiSystem::of(world);
            drawFocusRing(batch, ui::boundsOf(corners), ui ? ui->canvasScaleOf(object) : 1.0f);
        }
        if (auto* text = object.getComponent<Text>(); text && text->enabled() && !text->text().empty()) {
            const float alpha = text->visibleAlpha();
            if (alpha > 0.0f) {
                UiSystem* ui = UiSystem::of(world);
                const float scale = ui ? ui->canvasScaleOf(object) : 1.0f;
                // A font size of 24 at scale 1.5 gives 36 pixels; at least 1, since the text
                // renderer refuses 0.
                const int pixels = std::max(1, int(std::lround(float(text->FontSize) * scale)));
                std::optional<std::filesystem::path> fontFile;
                if (!text->Font.path.empty()) fontFile = world.assets().resolve(AssetKind::Font, text->Font.path);
                const glm::vec4 colour = tintFor(object, text->Colour, alpha);
                // Text goes into the upright box around the corners, so it does not turn with a
                // rotated element.
                drawLabel(batch, text->text(), ui::boundsOf(corners), pixels, colour, text->Alignment,
                          fontFile ? &*fontFile : nullptr);
                ++m_elements;
            }
        }
    }
    // A mask narrows the clip for its children only; its own image was drawn with the clip from
    // above.
    std::optional<ClipRect> childClip = clip;
    if (auto* mask = object.getComponent<RectMask>(); mask && mask->enabled())
        childClip = intersect(clip, ui::boundsOf(ui::screenCorners(object, local)));
    for (Transform* child : object.transform().children()) drawNode(world, child->object(), canvasObject, childClip, batch);
}

}  // namespace engine::render
