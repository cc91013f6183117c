#pragma once
// A screen-space canvas: the root of an interface tree, laid over the whole
// screen and scaled from a reference resolution, so a layout authored for
// 1920 x 1080 keeps its proportions on any screen. Disabling the component
// hides its tree and takes it out of pointer routing (the driving canvas is
// switched this way). Canvases draw and take the pointer in SortOrder, higher
// on top; equal orders follow the hierarchy, later on top. A canvas below
// another canvas is laid out as an element of its parent's tree.

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/UiLayout.h"

namespace engine {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

template <>
struct EnumNames<CanvasScaleMode> {
    static const std::vector<std::pair<std::string, CanvasScaleMode>>& values();
};

class Canvas : public Component {
public:
    CanvasScaleMode ScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    glm::vec2 ReferenceResolution{1920.0f, 1080.0f};
    // With ScaleWithScreenSize: 0 follows the width, 1 the height, between them a blend of the two.
    float Match = 0.5f;
    // With ConstantPixelSize: screen pixels per canvas unit.
    float ScaleFactor = 1.0f;
    int SortOrder = 0;

    // Screen pixels per canvas unit on a screen of this size.
    float scaleFor(glm::vec2 screen) const;
    // True when no canvas sits above this one.
    bool isRootCanvas() const;
    // The canvas's rectangle in canvas units, as the last layout left it.
    const LocalRect& lastRect() const { return m_rect; }

    void onEnable() override;
    void onDisable() override;

private:
    friend LocalRect ui::placeCanvas(Canvas&, glm::vec2);
    LocalRect m_rect;
};

}  // namespace engine
