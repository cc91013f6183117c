/*
 * Scrolls content inside a viewport by measuring both rectangles in screen pixels and shifting the
 * content's anchored position. Drags, calls from code and scroll bars all end in moveContent(),
 * which clamps the move, then updates the bars and notifies. A move that came from a bar skips the
 * bar update, and bars are written without notification, so view and bar do not drive each other
 * in a loop.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/UiSystem.h"

namespace engine {

// Leaves valid false when there is no content, no UiSystem or no screen rectangle for either part;
// callers then do nothing or report position 0.
ScrollView::Extent ScrollView::measure() {
    Extent e;
    RectTransform* content = Content.get();
    UiSystem* ui = UiSystem::of(world());
    if (!content || !ui) return e;
    Object& viewport = Viewport ? Viewport->object() : object();
    const auto view = ui->screenRect(viewport);
    const auto inner = ui->screenRect(content->object());
    if (!view || !inner) return e;
    // Content no larger than the viewport gives 0, which callers take as nothing to scroll on that
    // axis.
    e.hidden = glm::max(inner->size() - view->size(), glm::vec2(0.0f));
    // Runs from 0 at the left or bottom end to hidden at the other. A view from 100 to 400 over
    // content from 40 to 640 gives hidden 300 and offset 60, a position of 0.2.
    e.offset = view->min - inner->min;
    if (const Transform* parent = content->transform().parent()) {
        const glm::vec3 s = parent->lossyScale();
        // The anchored position is in the parent's units, so pixels are divided by the parent's
        // scale. A scale near zero is replaced by 1 to keep that division finite.
        e.pixelsPerUnit = {std::abs(s.x) > 1e-6f ? s.x : 1.0f, std::abs(s.y) > 1e-6f ? s.y : 1.0f};
    }
    e.valid = true;
    return e;
}

glm::vec2 ScrollView::normalizedPosition() {
    const Extent e = measure();
    glm::vec2 n(0.0f);
    if (!e.valid) return n;
    for (int axis = 0; axis < 2; ++axis)
        if (e.hidden[axis] > 0.0f) n[axis] = std::clamp(e.offset[axis] / e.hidden[axis], 0.0f, 1.0f);
    return n;
}

void ScrollView::moveContent(glm::vec2 pixels, bool notify, bool fromScrollbar) {
    const Extent e = measure();
    if (!e.valid) return;
    glm::vec2 move(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        if (e.hidden[axis] <= 0.0f) continue;
        // Moving the content by +d lowers (viewport min - content min) by d; it stays within its ends.
        const float wanted = std::clamp(e.offset[axis] - pixels[axis], 0.0f, e.hidden[axis]);
        // The part of the move that fits: with offset 60 and hidden 300, a drag of +100 wants -40,
        // is clamped to 0 and moves by 60.
        move[axis] = e.offset[axis] - wanted;
    }
    // Pushing further against an end raises no event.
    if (move == glm::vec2(0.0f)) return;
    Content->setAnchoredPosition(Content->AnchoredPosition + move / e.pixelsPerUnit);
    if (!fromScrollbar) syncScrollbars();
    if (notify) OnValueChanged.invoke(this, "OnValueChanged", normalizedPosition());
}

void ScrollView::setAxis(int axis, float value, bool notify, bool fromScrollbar) {
    const Extent e = measure();
    if (!e.valid || e.hidden[axis] <= 0.0f) return;
    // A value that is not finite counts as 0; it is tested first because std::clamp would pass NaN
    // on.
    const float wanted = std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f) * e.hidden[axis];
    glm::vec2 pixels(0.0f);
    pixels[axis] = e.offset[axis] - wanted;
    moveContent(pixels, notify, fromScrollbar);
}

// Gathers both axes into one move, so listeners run once for the pair.
void ScrollView::setNormalizedPosition(glm::vec2 position) {
    const Extent e = measure();
    if (!e.valid) return;
    glm::vec2 pixels(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        if (e.hidden[axis] <= 0.0f) continue;
        const float value = std::isfinite(position[axis]) ? std::clamp(position[axis], 0.0f, 1.0f) : 0.0f;
        pixels[axis] = e.offset[axis] - value * e.hidden[axis];
    }
    moveContent(pixels, true, false);
}
void ScrollView::setHorizontalNormalizedPosition(float value) { setAxis(0, value, true, false); }
void ScrollView::setVerticalNormalizedPosition(float value) { setAxis(1, value, true, false); }

void ScrollView::syncScrollbars() {
    const glm::vec2 n = normalizedPosition();
    if (Scrollbar* bar = HorizontalScrollbar.get()) bar->setValueWithoutNotify(n.x);
    if (Scrollbar* bar = VerticalScrollbar.get()) bar->setValueWithoutNotify(n.y);
}

void ScrollView::onEnable() {
    // The listeners capture a Ref and test it at each call instead of holding a raw pointer to the
    // view.
    const Ref<ScrollView> self(this);
    if (Scrollbar* bar = HorizontalScrollbar.get()) {
        // Remembered because the public field may point to another bar by the time onDisable()
        // removes the listener.
        m_listenedHorizontal = bar;
        m_horizontalListener = bar->OnValueChanged.addListener([self](float v) {
            if (ScrollView* view = self.get()) view->setAxis(0, v, true, true);
        });
    }
    if (Scrollbar* bar = VerticalScrollbar.get()) {
        m_listenedVertical = bar;
        m_verticalListener = bar->OnValueChanged.addListener([self](float v) {
            if (ScrollView* view = self.get()) view->setAxis(1, v, true, true);
        });
    }
}

void ScrollView::onDisable() {
    if (Scrollbar* bar = m_listenedHorizontal.get()) bar->OnValueChanged.removeListener(m_horizontalListener);
    if (Scrollbar* bar = m_listenedVertical.get()) bar->OnValueChanged.removeListener(m_verticalListener);
    m_listenedHorizontal.reset();
    m_listenedVertical.reset();
}

void ScrollView::onPointerDrag(const PointerEvent& event) {
    glm::vec2 pixels = event.delta;
    // Switching an axis off stops dragging only; code and scroll bars can still move it.
    if (!Horizontal) pixels.x = 0.0f;
    if (!Vertical) pixels.y = 0.0f;
    if (pixels != glm::vec2(0.0f)) moveContent(pixels, true, false);
}

VELMORRA_REGISTER(ScrollView) {
    type.field("Content", &ScrollView::Content);
    type.field("Viewport", &ScrollView::Viewport);
    type.field("Horizontal", &ScrollView::Horizontal);
    type.field("Vertical", &ScrollView::Vertical);
    type.field("HorizontalScrollbar", &ScrollView::HorizontalScrollbar);
    type.field("VerticalScrollbar", &ScrollView::VerticalScrollbar);
    type.field("OnValueChanged", &ScrollView::OnValueChanged);
}

}  // namespace engine
