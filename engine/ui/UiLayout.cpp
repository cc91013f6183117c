#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

Canvas* rootCanvasOf(const Object& object) {
    Canvas* root = nullptr;
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (Canvas* c = t->object().getComponent<Canvas>()) root = c;
    return root;
}

LocalRect placeCanvas(Canvas& canvas, glm::vec2 screen) {
    const float scale = canvas.scaleFor(screen);
    Transform& t = canvas.object().transform();
    const glm::vec3 centre(screen * 0.5f, 0.0f);
    // Written only when they differ, so a laid-out canvas is left exactly as it was.
    if (t.position() != centre) t.setPosition(centre);
    const glm::quat upright(1.0f, 0.0f, 0.0f, 0.0f);
    if (t.rotation() != upright) t.setRotation(upright);
    glm::vec3 localScale(scale);
    if (const Transform* parent = t.parent()) {
        const glm::vec3 inherited = parent->lossyScale();
        for (int i = 0; i < 3; ++i) localScale[i] = std::abs(inherited[i]) > 1e-6f ? scale / inherited[i] : scale;
    }
    if (t.localScale() != localScale) t.setLocalScale(localScale);
    const glm::vec2 size = screen / scale;
    canvas.m_rect = {-size * 0.5f, size * 0.5f};
    return canvas.m_rect;
}

glm::vec2 anchorReference(const RectTransform& element, const LocalRect& parentRect) {
    const glm::vec2 span = parentRect.size();
    const glm::vec2 anchorMin = parentRect.min + element.AnchorMin * span;
    const glm::vec2 anchorMax = parentRect.min + element.AnchorMax * span;
    return anchorMin + (anchorMax - anchorMin) * element.Pivot;
}

LocalRect placeElement(RectTransform& element, const LocalRect& parentRect) {
    const glm::vec2 span = parentRect.size();
    const glm::vec2 size = (element.AnchorMax - element.AnchorMin) * span + element.SizeDelta;
    const glm::vec2 reference = anchorReference(element, parentRect);

    Transform& t = element.object().transform();
    const glm::vec3 local = t.localPosition();
    // Someone moved the transform since the last layout (and left the anchored
    // position alone): that move becomes the new anchored position.
    if (element.m_placed && element.AnchoredPosition == element.m_lastAnchored && local != element.m_lastLocal)
        element.AnchoredPosition = glm::vec2(local) - reference;
    const glm::vec3 placed(reference + element.AnchoredPosition, local.z);
    if (placed != local) t.setLocalPosition(placed);
    element.m_lastLocal = placed;
    element.m_lastAnchored = element.AnchoredPosition;
    element.m_placed = true;
    element.m_rect = {-size * element.Pivot, size * (glm::vec2(1.0f) - element.Pivot)};
    return element.m_rect;
}

std::optional<LocalRect> layoutChain(Object& object, glm::vec2 screen) {
    // Up to the top first, then placed on the way back down: the topmost canvas
    // of the chain is its root, everything below it an element. Recursion
    // instead of a list of the chain, so a layout allocates nothing.
    Transform* parent = object.transform().parent();
    const std::optional<LocalRect> above = parent ? layoutChain(parent->object(), screen) : std::nullopt;
    if (!above) {
        if (Canvas* canvas = object.getComponent<Canvas>()) return placeCanvas(*canvas, screen);
        return std::nullopt;
    }
    if (auto* element = object.getComponent<RectTransform>()) return placeElement(*element, *above);
    return LocalRect{};
}

namespace {

// Mixes the bytes of a plain value into a running hash, four at a time
// (a byte at a time made the layout itself several times slower).
template <class T>
void fold(std::uint64_t& h, const T& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    std::size_t i = 0;
    for (; i + 4 <= sizeof(T); i += 4) {
        std::uint32_t word;
        std::memcpy(&word, bytes + i, 4);
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    }
    for (; i < sizeof(T); ++i) h = (h ^ bytes[i]) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
}

void foldObject(std::uint64_t& h, const Object& o, const LocalRect& rect) {
    const Transform& t = o.transform();
    fold(h, &o);
    fold(h, o.components().size());
    fold(h, t.localPosition());
    fold(h, t.localRotation());
    fold(h, t.localScale());
    fold(h, rect.min);
    fold(h, rect.max);
}

// A mask that lies wholly off the screen (a panel waiting beside it to slide in) shows nothing of
// what is below it, so that is neither placed nor, having no new rectangle, drawn or hit.
bool maskedOffScreen(const Object& object, const LocalRect& rect, glm::vec2 screen) {
    const auto* mask = object.getComponent<RectMask>();
    if (!mask || !mask->enabled()) return false;
    const ScreenRect seen = boundsOf(screenCorners(object, rect));
    return seen.max.x <= 0.0f || seen.max.y <= 0.0f || seen.min.x >= screen.x || seen.min.y >= screen.y;
}

void layoutChildren(Object& object, const LocalRect& rect, glm::vec2 screen, std::uint64_t* signature) {
    for (Transform* child : object.transform().children()) {
        Object& c = child->object();
        if (!c.activeInHierarchy()) continue;
        RectTransform* element = c.getComponent<RectTransform>();
        const LocalRect placed = element ? placeElement(*element, rect) : LocalRect{};
        if (signature) foldObject(*signature, c, placed);
        if (element && maskedOffScreen(c, placed, screen)) {
            if (signature) fold(*signature, std::uint8_t(0xCC));  // its children left out
        } else {
            layoutChildren(c, placed, screen, signature);
        }
        if (signature) fold(*signature, std::uint8_t(0xEE));  // end of the children: the tree's shape counts
    }
}

}  // namespace

void layoutTree(Canvas& canvas, glm::vec2 screen, std::uint64_t* signature) {
    const LocalRect rect = placeCanvas(canvas, screen);
    if (signature) {
        foldObject(*signature, canvas.object(), rect);
        // The canvas's own parents place it on screen.
        if (const Transform* parent = canvas.transform().parent()) fold(*signature, parent->localToWorldMatrix());
    }
    layoutChildren(canvas.object(), rect, screen, signature);
}

LocalRect lastRectOf(const Object& object) {
    if (auto* canvas = object.getComponent<Canvas>(); canvas && canvas->isRootCanvas()) return canvas->lastRect();
    if (auto* element = object.getComponent<RectTransform>()) return element->lastRect();
    return {};
}

std::array<glm::vec2, 4> screenCorners(const Object& object, const LocalRect& rect) {
    const glm::mat4 m = object.transform().localToWorldMatrix();
    const glm::vec2 local[4] = {rect.min, {rect.max.x, rect.min.y}, rect.max, {rect.min.x, rect.max.y}};
    std::array<glm::vec2, 4> out{};
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = glm::vec2(m * glm::vec4(local[i], 0.0f, 1.0f));
    return out;
}

ScreenRect boundsOf(const std::array<glm::vec2, 4>& corners) {
    ScreenRect r{corners[0], corners[0]};
    for (const auto& c : corners) {
        r.min = glm::min(r.min, c);
        r.max = glm::max(r.max, c);
    }
    return r;
}

std::optional<glm::vec2> screenToLocal(const Object& object, glm::vec2 screenPoint) {
    const glm::mat4 m = object.transform().localToWorldMatrix();
    // An element scaled to nothing (a pop-in before it starts) has no inside.
    if (std::abs(glm::determinant(glm::mat3(m))) < 1e-12f) return std::nullopt;
    const glm::vec4 local = glm::inverse(m) * glm::vec4(screenPoint, m[3][2], 1.0f);
    return glm::vec2(local);
}

namespace {
template <class Visit>
void forGroupsAbove(const Object& object, Visit visit) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        bool stop = false;
        for (auto* group : t->object().getComponents<CanvasGroup>()) {
            if (!group->enabled()) continue;
            if (!visit(*group)) return;
            stop = stop || group->IgnoreParentGroups;
        }
        if (stop) return;
    }
}
}  // namespace

float groupAlpha(const Object& object) {
    float alpha = 1.0f;
    forGroupsAbove(object, [&](const CanvasGroup& g) {
        alpha *= g.alpha();
        return true;
    });
    return alpha;
}

bool groupsInteractable(const Object& object, const Object** blocker) {
    bool ok = true;
    forGroupsAbove(object, [&](const CanvasGroup& g) {
        if (g.Interactable) return true;
        ok = false;
        if (blocker) *blocker = &g.object();
        return false;
    });
    return ok;
}

bool groupsBlockPointer(const Object& object, const Object** blocker) {
    bool ok = true;
    forGroupsAbove(object, [&](const CanvasGroup& g) {
        if (g.BlocksPointer) return true;
        ok = false;
        if (blocker) *blocker = &g.object();
        return false;
    });
    return ok;
}

}  // namespace engine::ui
