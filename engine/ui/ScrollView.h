#pragma once
// A scroll view: a Content rectangle larger than its Viewport (its own
// rectangle when unset), dragged with a finger along the axes whose
// scrolling is on (Horizontal, Vertical). The content stops at its edges.
// The position is normalized per axis: 0 shows the left or bottom end of the
// content, 1 the right or top end. Linked scroll bars move the content and
// are kept at its position; OnValueChanged runs with the new position.

#include <glm/glm.hpp>

#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class ScrollView : public PointerHandler {
public:
    Ref<RectTransform> Content;
    Ref<RectTransform> Viewport;
    bool Horizontal = true;
    bool Vertical = true;
    Ref<Scrollbar> HorizontalScrollbar;
    Ref<Scrollbar> VerticalScrollbar;
    UiEvent<glm::vec2> OnValueChanged;

    glm::vec2 normalizedPosition();
    void setNormalizedPosition(glm::vec2 position);
    float horizontalNormalizedPosition() { return normalizedPosition().x; }
    float verticalNormalizedPosition() { return normalizedPosition().y; }
    void setHorizontalNormalizedPosition(float value);
    void setVerticalNormalizedPosition(float value);

    void onEnable() override;
    void onDisable() override;
    void onPointerDrag(const PointerEvent& event) override;

private:
    struct Extent {
        glm::vec2 hidden{0.0f};  // how far the content reaches beyond the viewport, screen pixels
        glm::vec2 offset{0.0f};  // viewport min - content min, screen pixels
        glm::vec2 pixelsPerUnit{1.0f};
        bool valid = false;
    };
    Extent measure();
    // Moves the content by a screen-pixel offset, clamped to its ends.
    void moveContent(glm::vec2 pixels, bool notify, bool fromScrollbar);
    void setAxis(int axis, float value, bool notify, bool fromScrollbar);
    void syncScrollbars();

    UiEvent<float>::ListenerId m_horizontalListener = 0;
    UiEvent<float>::ListenerId m_verticalListener = 0;
    Ref<Scrollbar> m_listenedHorizontal;
    Ref<Scrollbar> m_listenedVertical;
};

}  // namespace engine
