/*
 * Recomputes an element's rectangle on demand. Each setter tells UiSystem that the layout changed,
 * writes its fields and lays out again at once, while size(), setSize() and rect() lay out before
 * they read the rectangle.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void RectTransform::relayout() {
    const UiSystem* ui = UiSystem::of(world());
    // Without a UiSystem the default screen size stands in.
    const glm::vec2 screen = ui ? ui->screenSize()
                                : glm::vec2(UiSystem::kDefaultScreenWidth, UiSystem::kDefaultScreenHeight);
    // The fallback rectangle is measured from the pivot: a size of 100 x 40 with pivot (0.5, 0)
    // gives corners (-50, 0) and (50, 40).
    if (!ui::layoutChain(object(), screen)) {
        // Not under a canvas: it has no parent rectangle, only its own size.
        m_rect = {-SizeDelta * Pivot, SizeDelta * (glm::vec2(1.0f) - Pivot)};
    }
}

void RectTransform::setAnchoredPosition(glm::vec2 position) {
    if (UiSystem* ui = UiSystem::of(world())) ui->markLayoutChanged();
    AnchoredPosition = position;
    relayout();
}

void RectTransform::setSizeDelta(glm::vec2 sizeDelta) {
    if (UiSystem* ui = UiSystem::of(world())) ui->markLayoutChanged();
    SizeDelta = sizeDelta;
    relayout();
}

void RectTransform::setAnchors(glm::vec2 anchorMin, glm::vec2 anchorMax) {
    if (UiSystem* ui = UiSystem::of(world())) ui->markLayoutChanged();
    AnchorMin = anchorMin;
    AnchorMax = anchorMax;
    relayout();
}

void RectTransform::setPivot(glm::vec2 pivot) {
    if (UiSystem* ui = UiSystem::of(world())) ui->markLayoutChanged();
    Pivot = pivot;
    relayout();
}

glm::vec2 RectTransform::size() {
    relayout();
    return m_rect.size();
}

void RectTransform::setSize(glm::vec2 size) {
    relayout();
    // The anchors' span is the laid-out size less the size delta. With a size of 300 and a delta
    // of -20 the span is 320, so asking for 200 sets a delta of -120.
    const glm::vec2 span = m_rect.size() - SizeDelta;
    setSizeDelta(size - span);
}

LocalRect RectTransform::rect() {
    relayout();
    return m_rect;
}

VELMORRA_REGISTER(RectTransform) {
    type.field("AnchorMin", &RectTransform::AnchorMin);
    type.field("AnchorMax", &RectTransform::AnchorMax);
    type.field("Pivot", &RectTransform::Pivot);
    type.field("AnchoredPosition", &RectTransform::AnchoredPosition);
    type.field("SizeDelta", &RectTransform::SizeDelta);
}

}  // namespace engine
