#pragma once
// The layout arithmetic shared by the interface components, the UI system,
// the harness and the window renderer: canvas scaling from a reference
// resolution, anchored placement of rect transforms, screen rectangles, and
// the rules canvas groups and masks add on the way down the hierarchy.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <glm/glm.hpp>

namespace engine {

class Object;
class Canvas;
class CanvasGroup;
class RectTransform;

// A rectangle in an element's own units, relative to its pivot.
struct LocalRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 size() const { return max - min; }
    glm::vec2 centre() const { return (min + max) * 0.5f; }
    bool contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    // Whether the two share any area (touching edges do not count).
    bool overlaps(const LocalRect& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
};

// An axis-aligned rectangle in screen pixels, origin at the bottom left.
struct ScreenRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 size() const { return max - min; }
    glm::vec2 centre() const { return (min + max) * 0.5f; }
    bool contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

namespace ui {

// The nearest canvas at or above the object that has no canvas above it.
Canvas* rootCanvasOf(const Object& object);
// Puts a root canvas over the whole screen (centre, scale) and returns its rectangle in canvas units.
LocalRect placeCanvas(Canvas& canvas, glm::vec2 screen);
// Places one element inside its parent's rectangle and returns its own rectangle.
LocalRect placeElement(RectTransform& element, const LocalRect& parentRect);
// The point of the parent's rectangle an element's anchored position counts from.
glm::vec2 anchorReference(const RectTransform& element, const LocalRect& parentRect);
// Lays out the chain from the root canvas down to the object; its rectangle,
// or nothing when the object is not under a canvas.
std::optional<LocalRect> layoutChain(Object& object, glm::vec2 screen);
// Lays out a root canvas and everything active under it, except what lies
// below a mask (an enabled RectMask) whose rectangle is wholly off the
// screen: none of that can show, so it keeps its last rectangles and
// transforms (none, for elements never laid out) until the mask comes back
// into view. A query on one of them (screenRect, layoutChain) still lays out
// its chain. With `signature`,
// folds into it what the layout visited and placed (objects, their component
// counts, local poses and rectangles), so a caller can tell whether anything
// the pointer sees changed without comparing the trees.
void layoutTree(Canvas& canvas, glm::vec2 screen, std::uint64_t* signature = nullptr);
// The rectangle the last layout gave an object (a canvas, an element, or a
// zero rectangle for an object without a rect transform).
LocalRect lastRectOf(const Object& object);

// The four corners of a rectangle of the object, in screen pixels (bottom left, bottom right, top right, top left).
std::array<glm::vec2, 4> screenCorners(const Object& object, const LocalRect& rect);
ScreenRect boundsOf(const std::array<glm::vec2, 4>& corners);
// A screen point in the object's own units (relative to its pivot).
std::optional<glm::vec2> screenToLocal(const Object& object, glm::vec2 screenPoint);

// Canvas groups from the object up: the product of their alphas; whether all
// are interactable (`blocker` gets the first that is not); whether all block the pointer.
float groupAlpha(const Object& object);
bool groupsInteractable(const Object& object, const Object** blocker = nullptr);
bool groupsBlockPointer(const Object& object, const Object** blocker = nullptr);

}  // namespace ui
}  // namespace engine
