#pragma once
// The interface system of a world (order 500). Once per frame, in the
// animation step, it lays out every enabled canvas and routes the touches of
// world.input() to interface elements:
//   - a touch that goes down presses the topmost pointer target under it
//     (canvases by sort order, then hierarchy order, later on top; canvas
//     groups that do not block the pointer and masks let it through); the
//     press goes to the target and up to the nearest object holding a
//     PointerHandler (a button, a hold button's bindings, a touch control), or
//     to the canvas when there is none; a target under a canvas group that is
//     not interactable swallows the press;
//   - while it moves, the pressed element gets drag events;
//   - when it comes up, the pressed element gets the release, and a click
//     when the touch is still over the same element.
// Every component of each object on that path gets the hook
// (onPointerDown/Drag/Up/Click), through the world's error boundary.
//
// The screen is 1280 x 720 unless set; the window sets its real size. The
// queries below (screen rectangles, hit tests, reachability) lay out first,
// so they hold at any moment, not only after a frame.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/EngineSystem.h"
#include "engine/core/Handle.h"
#include "engine/ui/UiLayout.h"

namespace engine {

class World;
class Object;
class Canvas;
class InputField;
struct PointerEvent;

class UiSystem final : public EngineSystem {
public:
    static constexpr int kOrder = 500;
    static constexpr float kDefaultScreenWidth = 1280.0f;
    static constexpr float kDefaultScreenHeight = 720.0f;

    explicit UiSystem(World& world);
    static UiSystem* of(World& world);

    glm::vec2 screenSize() const { return m_screen; }
    void setScreenSize(glm::vec2 pixels);

    // --- Layout --------------------------------------------------------------
    void layout();
    // The element's axis-aligned screen rectangle in pixels; none when it is not under a canvas.
    std::optional<ScreenRect> screenRect(Object& element);
    std::optional<std::array<glm::vec2, 4>> screenCorners(Object& element);
    // Screen pixels per canvas unit for the element's canvas (1 when it has none).
    float canvasScaleOf(const Object& element) const;

    // --- Pointer ------------------------------------------------------------
    struct Hit {
        Object* target = nullptr;    // the pointer target under the point
        Object* element = nullptr;   // where its press goes: the nearest pointer handler, else the target
        std::vector<ObjectRef> path;  // the objects that hear the press: target up to the element or the canvas
        bool interactable = false;   // no canvas group on the way up refuses input
    };
    // Answers from an index of the laid-out elements, built again only when a
    // layout finds something changed (elements placed, moved, turned, scaled,
    // switched on or off, components added) and checked against each
    // candidate's live state (enabled, pointer target, groups, masks). The
    // layout it uses is this frame's, laid out again after a setter of a rect
    // transform, a canvas or the screen changed; fields written directly count
    // from the next layout (the next frame, or any layout() call).
    Hit hitTest(glm::vec2 screenPoint);

    // Whether a tap at the element's centre would reach it, and if not, why.
    enum class Reach { Reachable, NotActive, NotOnScreen, Covered, NotInteractable };
    struct ReachReport {
        Reach reach = Reach::NotActive;
        std::string reason;  // what stands in the way, for messages ("covered by \"Canvas/Popup\"")
        glm::vec2 point{0.0f};
    };
    ReachReport checkReach(Object& element);

    // The element a touch is holding down, or null.
    Object* pressedElement(int pointerId) const;
    std::size_t pointersDown() const { return m_pointers.size(); }

    // --- Text entry ---------------------------------------------------------
    InputField* focusedField() const;
    void setFocusedField(InputField* field);
    void typeText(const std::string& text);
    void submitText();

    // --- Canvases register themselves while enabled -------------------------
    // A rect transform setter, a canvas or the screen changed: the next hit test lays out first.
    void markLayoutChanged() { m_layoutChanged = true; }
    void addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);
    // Enabled root canvases on active objects, bottom first.
    std::vector<Canvas*> canvasesInOrder() const;
    // The same list, kept by the system (valid until the next call): what the frame uses, without allocating.
    const std::vector<Canvas*>& orderedCanvases() const;

    void animate(World& world, float dt, float unscaledDt) override;
    void sceneUnloading(World& world) override;

private:
    struct Pointer {
        int id = 0;
        glm::vec2 pressPosition{0.0f};
        glm::vec2 lastPosition{0.0f};
        ObjectRef element;
        ObjectRef target;
        std::vector<ObjectRef> path;
    };

    void route();
    Hit hitNow(glm::vec2 point) const;
    // The press path, the element and whether it is interactable, for a target found under a canvas.
    void completeHit(Hit& hit, const Object* canvasObject) const;
    void buildHitIndex();
    bool candidateTakes(std::size_t entry, glm::vec2 point) const;

    // One laid-out object for hitTest, in hierarchy (drawing) order.
    struct HitEntry {
        ObjectRef object;
        int parent = -1;   // the entry of its parent, -1 for a root canvas
        int canvas = 0;    // the entry of its root canvas
        glm::mat4 toLocal{1.0f};  // screen to its own units
        float depth = 0.0f;       // the screen z its units sit at
        bool invertible = false;
        bool graphic = false;     // holds a graphic: it may take the pointer
        LocalRect rect;
        ScreenRect bounds;  // where on screen it can be hit at all
    };
    Object* hitInTree(Object& object, glm::vec2 point, const glm::mat4& parentWorld) const;
    void press(int id, glm::vec2 position);
    void drag(Pointer& pointer, glm::vec2 position);
    void release(Pointer& pointer, glm::vec2 position, bool cancelled);
    template <class Hook>
    void deliver(const std::vector<ObjectRef>& path, const char* hookName, const PointerEvent& event, Hook hook);

    World& m_world;
    glm::vec2 m_screen{kDefaultScreenWidth, kDefaultScreenHeight};
    std::vector<Ref<Canvas>> m_canvases;
    mutable std::vector<Canvas*> m_ordered;
    std::vector<HitEntry> m_hits;
    std::vector<int> m_hitParents;  // building: the entry of each open level
    std::uint64_t m_layoutSignature = 0;    // of the last layout
    std::uint64_t m_hitSignature = 1;       // of the layout the index was built from
    std::uint64_t m_laidOutFrame = ~std::uint64_t(0);
    bool m_layoutChanged = true;
    std::vector<Pointer> m_pointers;
    std::vector<int> m_ignored;  // touches held across a scene load, ignored until lifted
    Ref<InputField> m_focused;
};

}  // namespace engine
