/*
 * Turns the touches of each frame into pointer events on interface elements, and answers what lies
 * under a point. Every frame the enabled root canvases are laid out and then the touches are
 * routed: a press finds its target by walking the canvas trees and stores the path of objects that
 * hear the rest of that touch. hitTest gives its answer from a flat index of those trees, rebuilt
 * when the layout signature changes, while checkReach explains in words why an element can't be
 * pressed. Both searches read the rectangles the last layout left behind, so a layout has to come
 * first.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Selectable.h"

namespace engine {

namespace {

const bool registered = registerSystem(UiSystem::kOrder, [](World& w) -> std::unique_ptr<EngineSystem> {
    return std::make_unique<UiSystem>(w);
});

// What an interface component is to the routing, worked out once per class:
// a press runs through every element of every canvas, and a cast per
// component per element would cost more than all the rest of it.
enum PartFlags : unsigned {
    // One bit for each role, so a class can hold several: a graphic that also handles the pointer
    // gets 8 | 16 = 24.
    kCanvasPart = 1u,
    kGroupPart = 2u,
    kMaskPart = 4u,
    kGraphicPart = 8u,
    kHandlerPart = 16u,
};

// Keyed by the component's TypeInfo, so the answer may depend on the class alone, never on the
// state of one instance; enabled and destroyed are tested by the callers. A class with no role is
// stored as 0, which spares it the casts the next time as well.
unsigned partsOf(const Component& component) {
    static std::unordered_map<const TypeInfo*, unsigned> known;
    const TypeInfo* type = &component.type();
    if (auto it = known.find(type); it != known.end()) return it->second;
    unsigned parts = 0;
    if (dynamic_cast<const Canvas*>(&component)) parts |= kCanvasPart;
    if (dynamic_cast<const CanvasGroup*>(&component)) parts |= kGroupPart;
    if (dynamic_cast<const RectMask*>(&component)) parts |= kMaskPart;
    if (dynamic_cast<const Graphic*>(&component)) parts |= kGraphicPart;
    if (dynamic_cast<const PointerHandler*>(&component)) parts |= kHandlerPart;
    known.emplace(type, parts);
    return parts;
}

// A disabled handler does not count, so a press on its object goes to the next handler further up.
bool holdsHandler(const Object& object) {
    for (const auto& c : object.components())
        if (!c->isDestroyed() && c->enabled() && (partsOf(*c) & kHandlerPart)) return true;
    return false;
}

std::string quoted(const Object& object) { return "\"" + object.path() + "\""; }

// For messages only: coordinates are rounded to whole pixels. The size given may be one that was
// just refused, so infinities and NaN can arrive here and are printed as such.
std::string pixels(glm::vec2 p) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%.0f, %.0f)", double(p.x), double(p.y));
    return buffer;
}

// Whether a comes before b in hierarchy order (root index, then sibling
// indices down the tree; a parent before its children). Compared up from
// both, so nothing is allocated.
bool hierarchyBefore(const Object& a, const Object& b) {
    // Counts the steps up to the root: a root has depth 0, its child 1.
    auto depth = [](const Transform* t) {
        int d = 0;
        for (; t->parent(); t = t->parent()) ++d;
        return d;
    };
    const Transform* ta = &a.transform();
    const Transform* tb = &b.transform();
    int da = depth(ta), db = depth(tb);
    // Level them; an ancestor comes before its descendants.
    while (da > db) ta = ta->parent(), --da;
    while (db > da) tb = tb->parent(), --db;
    // After levelling, the two meet only when one is an ancestor of the other or both are the same
    // object. The original depths then decide, and an object compared with itself gives false,
    // which the sort relies on.
    if (ta == tb) return depth(&a.transform()) < depth(&b.transform());
    while (ta->parent() != tb->parent()) ta = ta->parent(), tb = tb->parent();
    // Here both share a parent, or both are roots with a null parent, so their sibling indices can
    // be compared. For a at depth 3 and b at depth 1, a was first lifted two steps, then both
    // together until their parents matched.
    return ta->siblingIndex() < tb->siblingIndex();
}

}  // namespace

// The only read of the registration constant, which nothing else uses.
UiSystem::UiSystem(World& world) : m_world(world) { (void)registered; }

UiSystem* UiSystem::of(World& world) { return world.system<UiSystem>(); }

void UiSystem::setScreenSize(glm::vec2 size) {
    // NaN fails every comparison, so the size tests alone would let it through; the finite tests
    // catch it. Later code divides by a scale worked out from this size.
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || size.x < 1.0f || size.y < 1.0f) {
        Log::warning("UiSystem: a screen of " + pixels(size) + " pixels is refused; keeping " + pixels(m_screen));
        return;
    }
    m_screen = size;
    // Makes the next hitTest lay out again even when this frame already had its layout.
    m_layoutChanged = true;
}

// ---------------------------------------------------------------------------
// Canvases and layout

void UiSystem::addCanvas(Canvas& canvas) {
    const Ref<Canvas> ref(&canvas);
    // Adding a canvas twice keeps one entry, so its tree is laid out and searched only once.
    if (std::find(m_canvases.begin(), m_canvases.end(), ref) == m_canvases.end()) m_canvases.push_back(ref);
    m_layoutChanged = true;
}

void UiSystem::removeCanvas(Canvas& canvas) {
    const Ref<Canvas> ref(&canvas);
    // Also sweeps out references whose canvas is already gone.
    m_canvases.erase(std::remove_if(m_canvases.begin(), m_canvases.end(),
                                    [&](const Ref<Canvas>& c) { return c == ref || !c; }),
                     m_canvases.end());
    m_layoutChanged = true;
}

// Returns a copy, which the caller may keep; the reference from orderedCanvases is overwritten by
// its next call.
std::vector<Canvas*> UiSystem::canvasesInOrder() const { return orderedCanvases(); }

const std::vector<Canvas*>& UiSystem::orderedCanvases() const {
    // One shared buffer, refilled on each call so that its memory is reused. Nothing run while
    // looping over the result may call this again.
    std::vector<Canvas*>& out = m_ordered;
    out.clear();
    for (const auto& ref : m_canvases) {
        Canvas* c = ref.get();
        // Nested canvases are left out because they are reached through the tree of their root.
        if (c && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    }
    // A stable insertion sort: a screen has a handful of canvases, and std::stable_sort would allocate.
    auto before = [](const Canvas* a, const Canvas* b) {
        // The lowest SortOrder comes first, so the last canvas in the list is the one on top, and
        // the hit searches read the list from its end.
        if (a->SortOrder != b->SortOrder) return a->SortOrder < b->SortOrder;
        return hierarchyBefore(a->object(), b->object());
    };
    // Each canvas moves left while it belongs strictly before its neighbour. With SortOrders 0, 5,
    // 0 the third passes the 5, and passes the first 0 only if it stands earlier in the hierarchy.
    for (std::size_t i = 1; i < out.size(); ++i)
        for (std::size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
    return out;
}

void UiSystem::layout() {
    std::uint64_t signature = 14695981039346656037ull;
    // The screen size goes in first, then the canvases in drawing order, so a resize or a
    // reordering changes the signature as well as a moved element does.
    for (float v : {m_screen.x, m_screen.y}) signature = (signature ^ std::hash<float>{}(v)) * 1099511628211ull;
    for (Canvas* canvas : orderedCanvases()) ui::layoutTree(*canvas, m_screen, &signature);
    m_layoutSignature = signature;
    // Lets hitTest reuse this layout for the rest of the frame.
    m_laidOutFrame = m_world.time().frameCount();
    m_layoutChanged = false;
}

std::optional<std::array<glm::vec2, 4>> UiSystem::screenCorners(Object& element) {
    // Lays out just the chain above the element, so the answer is current even for one that
    // layoutTree skipped below a mask off the screen.
    const auto rect = ui::layoutChain(element, m_screen);
    if (!rect) return std::nullopt;
    return ui::screenCorners(element, *rect);
}

std::optional<ScreenRect> UiSystem::screenRect(Object& element) {
    const auto corners = screenCorners(element);
    if (!corners) return std::nullopt;
    // The upright box around the corners: for a rotated element it is larger than the element
    // itself.
    return ui::boundsOf(*corners);
}

float UiSystem::canvasScaleOf(const Object& element) const {
    // The scale comes from the root canvas even when a nested one is nearer; without a canvas, one
    // unit counts as one pixel.
    const Canvas* canvas = ui::rootCanvasOf(element);
    return canvas ? canvas->scaleFor(m_screen) : 1.0f;
}

// ---------------------------------------------------------------------------
// Hit testing

namespace {
glm::mat4 localMatrix(const Transform& t) {
    // Scale applies first, then rotation, then translation: with scale 2 and position (10, 0), the
    // local point (1, 0) lands on (12, 0).
    return glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
           glm::scale(glm::mat4(1.0f), t.localScale());
}

// The point in the object's own units, given its world (screen) matrix.
std::optional<glm::vec2> inside(const glm::mat4& world, glm::vec2 point) {
    // A matrix flattened to almost nothing has no usable inverse. A scale of 0.00005 on all three
    // axes gives a determinant of 1.25e-13, so such an element contains no point.
    if (std::abs(glm::determinant(glm::mat3(world))) < 1e-12f) return std::nullopt;
    // The point is given the object's own depth, so for an element that is not tilted it lands on
    // the element's plane.
    return glm::vec2(glm::inverse(world) * glm::vec4(point, world[3][2], 1.0f));
}
}  // namespace

// Returns the topmost object of this subtree that takes the point, or null. The parent's matrix is
// handed down, so no element has to walk up the tree for its own. A null returned from the
// component loop drops the whole subtree, not just this object.
Object* UiSystem::hitInTree(Object& object, glm::vec2 point, const glm::mat4& parentWorld) const {
    if (!object.activeInHierarchy()) return nullptr;
    bool target = false;
    bool masked = false;
    // One pass over the components: this runs for every element of every canvas on each press.
    for (const auto& c : object.components()) {
        const Component* component = c.get();
        const unsigned parts = partsOf(*component);
        // Components without a role leave here before any other test; they are the ones partsOf
        // stored as 0.
        if (!parts || component->isDestroyed()) continue;
        if (parts & kCanvasPart) {
            if (!component->enabled()) return nullptr;  // a disabled nested canvas hides its tree
            continue;
        }
        if (!component->enabled()) continue;
        // A group that lets the pointer through does so for everything below it, so what lies
        // behind the subtree can be hit.
        if ((parts & kGroupPart) && !static_cast<const CanvasGroup*>(component)->BlocksPointer) return nullptr;
        if (parts & kMaskPart) masked = true;
        if (parts & kGraphicPart) target = target || static_cast<const Graphic*>(component)->PointerTarget;
    }
    const glm::mat4 world = parentWorld * localMatrix(object.transform());
    // The outer optional says whether the point was converted yet, the inner whether it could be.
    // The inverse is thus worked out at most once, and only when a mask or a target asks for it.
    std::optional<std::optional<glm::vec2>> local;
    const auto within = [&] {
        if (!local) local = inside(world, point);
        return *local && ui::lastRectOf(object).contains(**local);
    };
    // Tested before the children, since a mask clips them too: a child reaching outside the mask
    // can't be hit there.
    if (masked && !within()) return nullptr;
    // Children are drawn after their parent, so they lie on top of it; the last child on top of all.
    const auto& children = object.transform().children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Object* hit = hitInTree((*it)->object(), point, world)) return hit;
    // The object itself comes last, because any child that took the point lies on top of it.
    return target && within() ? &object : nullptr;
}

// Searches the live trees from the top canvas down and stops at the first hit. It does no layout
// of its own: callers must have laid out before, as animate and checkReach do.
UiSystem::Hit UiSystem::hitNow(glm::vec2 point) const {
    Hit hit;
    const auto& canvases = orderedCanvases();
    const Object* canvasObject = nullptr;
    for (auto it = canvases.rbegin(); it != canvases.rend() && !hit.target; ++it) {
        const Transform* parent = (*it)->transform().parent();
        // A root canvas may sit under plain parents, so the walk starts from their matrix.
        hit.target = hitInTree((*it)->object(), point, parent ? parent->localToWorldMatrix() : glm::mat4(1.0f));
        canvasObject = &(*it)->object();
    }
    completeHit(hit, canvasObject);
    return hit;
}

void UiSystem::completeHit(Hit& hit, const Object* canvasObject) const {
    if (!hit.target) return;
    // Judged from the object that was hit, so a group between it and its handler counts too.
    hit.interactable = ui::groupsInteractable(*hit.target);
    for (Transform* t = &hit.target->transform(); t; t = t->parent()) {
        Object& o = t->object();
        // The path runs from the target up to the first object with an enabled handler, both
        // included. A label inside a button gives label, button, with the button as element. If no
        // handler is found, it runs up to the canvas and the target itself is the element.
        hit.path.push_back(o.ref());
        if (holdsHandler(o)) {
            hit.element = &o;
            break;
        }
        if (&o == canvasObject) break;
    }
    if (!hit.element) hit.element = hit.target;
}

// Every active object under the enabled root canvases, in the order hitInTree
// meets them backwards, with what it needs to test a point: built from the
// same matrices hitInTree multiplies, so both give the same answer.
void UiSystem::buildHitIndex() {
    m_hits.clear();
    struct Walk {
        std::vector<HitEntry>& hits;
        int canvas = 0;
        void visit(Object& object, int parent, const glm::mat4& parentWorld) {
            if (!object.activeInHierarchy()) return;
            const glm::mat4 world = parentWorld * localMatrix(object.transform());
            // The entry's index is taken before the push, and the children are visited only after
            // it, so the index they store as parent is right. This also puts parents before
            // children and siblings in order, so a higher index lies further on top.
            const int self = int(hits.size());
            // Only a canvas root comes in with parent -1; everything visited below it stores that
            // root's index.
            if (parent < 0) canvas = self;
            HitEntry e;
            e.object = object.ref();
            e.parent = parent;
            e.canvas = canvas;
            e.depth = world[3][2];
            e.invertible = std::abs(glm::determinant(glm::mat3(world))) >= 1e-12f;
            if (e.invertible) e.toLocal = glm::inverse(world);
            e.rect = ui::lastRectOf(object);
            // Marked even when the graphic is disabled or no pointer target: those flags are not
            // part of the layout signature, so they can change without a rebuild. candidateTakes
            // reads them afresh.
            for (const auto& c : object.components())
                if (!c->isDestroyed() && (partsOf(*c) & kGraphicPart)) e.graphic = true;
            const glm::vec2 corners[4] = {e.rect.min, {e.rect.max.x, e.rect.min.y}, e.rect.max, {e.rect.min.x, e.rect.max.y}};
            e.bounds.min = e.bounds.max = glm::vec2(world * glm::vec4(corners[0], 0.0f, 1.0f));
            for (const glm::vec2& corner : corners) {
                const glm::vec2 p(world * glm::vec4(corner, 0.0f, 1.0f));
                e.bounds.min = glm::min(e.bounds.min, p);
                e.bounds.max = glm::max(e.bounds.max, p);
            }
            // A hair of slack: the exact test in the element's own units decides.
            e.bounds.min -= glm::vec2(0.01f);
            e.bounds.max += glm::vec2(0.01f);
            hits.push_back(e);
            for (Transform* child : object.transform().children()) visit(child->object(), self, world);
        }
    };
    Walk walk{m_hits};
    for (Canvas* canvas : orderedCanvases()) {
        const Transform* parent = canvas->transform().parent();
        walk.visit(canvas->object(), -1, parent ? parent->localToWorldMatrix() : glm::mat4(1.0f));
    }
    // Records which layout the index was built from; hitTest rebuilds when the two differ.
    m_hitSignature = m_layoutSignature;
}

// What hitInTree would say of this candidate: it takes the pointer at the
// point, and nothing on the way up to its canvas hides it or clips the point.
bool UiSystem::candidateTakes(std::size_t index, glm::vec2 point) const {
    auto within = [&](const HitEntry& h) {
        if (!h.invertible) return false;
        const glm::vec2 local(h.toLocal * glm::vec4(point, h.depth, 1.0f));
        return h.rect.contains(local);
    };
    // The candidate's own rectangle is tested first, so most misses end before any component is
    // read.
    if (!within(m_hits[index])) return false;
    for (int i = int(index); i >= 0; i = m_hits[std::size_t(i)].parent) {
        const HitEntry& h = m_hits[std::size_t(i)];
        const Object* object = h.object.get();
        // The index can outlive its objects: one destroyed or switched off since the rebuild takes
        // nothing, and neither does anything below it.
        if (!object || !object->activeInHierarchy()) return false;
        bool masked = false;
        bool target = false;
        for (const auto& c : object->components()) {
            const Component* component = c.get();
            const unsigned parts = partsOf(*component);
            if (!parts || component->isDestroyed()) continue;
            if (parts & kCanvasPart) {
                if (!component->enabled()) return false;  // a disabled nested canvas hides its tree
                continue;
            }
            if (!component->enabled()) continue;
            if ((parts & kGroupPart) && !static_cast<const CanvasGroup*>(component)->BlocksPointer) return false;
            if (parts & kMaskPart) masked = true;
            if (parts & kGraphicPart) target = target || static_cast<const Graphic*>(component)->PointerTarget;
        }
        // Only the candidate has to be a pointer target; its ancestors matter just for hiding and
        // clipping.
        if (i == int(index) && !target) return false;
        if (masked && !within(h)) return false;
    }
    return true;
}

UiSystem::Hit UiSystem::hitTest(glm::vec2 point) {
    // A query before this frame's layout, or after a canvas or the screen size changed, must not
    // read old rectangles.
    if (m_layoutChanged || m_laidOutFrame != m_world.time().frameCount()) layout();
    if (m_hitSignature != m_layoutSignature) buildHitIndex();
    Hit hit;
    // Counts down from the topmost entry. The test comes before the decrement, so three entries
    // give 2, 1, 0 and an empty index gives no pass.
    for (std::size_t i = m_hits.size(); i-- > 0;) {
        const HitEntry& e = m_hits[i];
        // Ordered from cheap to costly: a flag, a box, then the walk up through the ancestors.
        if (!e.graphic || !e.bounds.contains(point) || !candidateTakes(i, point)) continue;
        hit.target = e.object.get();
        completeHit(hit, m_hits[std::size_t(e.canvas)].object.get());
        break;
    }
    return hit;
}

// The tests run from the outermost cause inwards and the first that fails gives the reason, so
// later steps can count on the earlier ones, such as there being a canvas above the element.
UiSystem::ReachReport UiSystem::checkReach(Object& element) {
    ReachReport report;
    if (!element.activeInHierarchy()) {
        report.reach = Reach::NotActive;
        report.reason = "inactive";
        // Runs only when the element itself is switched on. It goes on to the top without
        // stopping, so of several inactive ancestors the highest is named.
        for (const Transform* t = element.transform().parent(); t && element.activeSelf(); t = t->parent())
            if (!t->object().activeSelf()) report.reason = "inactive through " + quoted(t->object());
        return report;
    }
    report.reach = Reach::NotOnScreen;
    if (!ui::rootCanvasOf(element)) {
        report.reason = "not under a canvas";
        return report;
    }
    for (const Transform* t = &element.transform(); t; t = t->parent()) {
        if (const Canvas* c = t->object().getComponent<Canvas>(); c && !c->enabled()) {
            report.reason = "under the disabled canvas " + quoted(t->object());
            return report;
        }
    }
    // The hit search below reads the rectangles of all canvases, so the whole screen is laid out,
    // not just this chain.
    layout();
    // Needed besides the full layout, which skips what lies under a mask off the screen. The
    // result has a value, since a root canvas was found above.
    const auto rect = ui::layoutChain(element, m_screen);
    const auto corners = ui::screenCorners(element, *rect);
    const ScreenRect bounds = ui::boundsOf(corners);
    // The midpoint of two opposite corners, which holds for a rotated element too: (100, 200) and
    // (300, 260) give (200, 230).
    report.point = (corners[0] + corners[2]) * 0.5f;
    if (bounds.size().x <= 0.0f || bounds.size().y <= 0.0f) {
        char size[64];
        std::snprintf(size, sizeof size, "%.0f x %.0f", double(bounds.size().x), double(bounds.size().y));
        report.reason = std::string("of no size on screen (") + size + " pixels)";
        return report;
    }
    if (!ScreenRect{{0.0f, 0.0f}, m_screen}.contains(report.point)) {
        char screen[64];
        std::snprintf(screen, sizeof screen, "%.0f x %.0f", double(m_screen.x), double(m_screen.y));
        report.reason = "off screen: its centre " + pixels(report.point) + " lies outside the " + screen + " screen";
        return report;
    }
    // Starts at the parent, because a mask on the element itself always contains its own centre.
    for (const Transform* t = element.transform().parent(); t; t = t->parent()) {
        const Object& o = t->object();
        if (const RectMask* mask = o.getComponent<RectMask>(); mask && mask->enabled()) {
            const auto local = ui::screenToLocal(o, report.point);
            if (!local || !ui::lastRectOf(o).contains(*local)) {
                report.reason = "clipped: its centre " + pixels(report.point) + " lies outside the mask of " + quoted(o);
                return report;
            }
        }
    }
    const Hit hit = hitNow(report.point);
    if (!hit.target) {
        report.reach = Reach::Covered;
        const Object* passing = nullptr;
        // The condition is evaluated first and fills in the group, so it is read only when one was
        // found.
        report.reason = !ui::groupsBlockPointer(element, &passing)
                            ? "not taking the pointer: the canvas group on " + quoted(*passing) + " lets it through"
                            : "not taking the pointer: nothing at its centre " + pixels(report.point) +
                                  " is a pointer target";
        return report;
    }
    // A hit counts as the element's own in two cases: it lies below the element, as a label does
    // in its button, or the element lies on the way from the hit up to its handler.
    const bool ours = hit.target->transform().isChildOf(element.transform()) ||
                      std::find(hit.path.begin(), hit.path.end(), element.ref()) != hit.path.end();
    if (!ours) {
        report.reach = Reach::Covered;
        report.reason = "covered by " + quoted(*hit.target) + " at " + pixels(report.point);
        return report;
    }
    const Object* blocker = nullptr;
    if (!ui::groupsInteractable(*hit.target, &blocker)) {
        report.reach = Reach::NotInteractable;
        report.reason = "not interactable: the canvas group on " + quoted(*blocker) + " is not interactable";
        return report;
    }
    // The element asked about and the one that would handle the press can differ, and a disabled
    // Selectable on either is reported.
    for (const Object* o : {static_cast<const Object*>(&element), static_cast<const Object*>(hit.element)}) {
        for (const Selectable* s : o->getComponents<Selectable>()) {
            if (!s->Interactable || !s->enabled()) {
                report.reach = Reach::NotInteractable;
                report.reason = "not interactable: its " + s->typeName() + " on " + quoted(*o) +
                                (s->enabled() ? " is not interactable" : " is disabled");
                return report;
            }
        }
    }
    report.reach = Reach::Reachable;
    return report;
}

// Null when no such pointer is held, when its press took nothing, or when the element has since
// been destroyed.
Object* UiSystem::pressedElement(int pointerId) const {
    for (const auto& p : m_pointers)
        if (p.id == pointerId) return p.element.get();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Routing

template <class Hook>
void UiSystem::deliver(const std::vector<ObjectRef>& path, const char* hookName, const PointerEvent& event, Hook hook) {
    // Each event goes to every object of the path, from the target upwards. The path is read while
    // handlers run, so callers pass one that does not live in m_pointers, which a scene load
    // clears.
    for (const ObjectRef& ref : path) {
        Object* object = ref.get();
        if (!object || !object->activeInHierarchy()) continue;
        // Handlers may add or destroy components; the list is taken first.
        std::vector<Ref<Component>> components;
        components.reserve(object->components().size());
        for (const auto& c : object->components())
            if (!c->isDestroyed()) components.emplace_back(c.get());
        for (const auto& c : components) {
            Component* component = c.get();
            // Tested again before each call, since an earlier handler may have destroyed or
            // disabled this one.
            if (!component || !component->isActiveAndEnabled()) continue;
            m_world.guarded(component, hookName, [&] { hook(*component, event); });
        }
    }
}

namespace {
PointerEvent makeEvent(int id, glm::vec2 position, glm::vec2 delta, glm::vec2 pressPosition, ObjectRef element,
                       ObjectRef target) {
    PointerEvent e;
    e.pointerId = id;
    e.position = position;
    e.delta = delta;
    e.pressPosition = pressPosition;
    e.element = element;
    e.hit = target;
    return e;
}
}  // namespace

void UiSystem::press(int id, glm::vec2 position) {
    // Found before the edit is submitted, so whatever submitting changes does not alter what was
    // pressed.
    const Hit hit = hitNow(position);
    // A press anywhere but on the field being edited ends the edit.
    if (InputField* field = m_focused.get(); field && hit.element != &field->object()) field->submit();
    Pointer pointer;
    pointer.id = id;
    pointer.pressPosition = pointer.lastPosition = position;
    if (hit.target && hit.interactable) {
        pointer.element = hit.element->ref();
        pointer.target = hit.target->ref();
        pointer.path = hit.path;
    }
    // Stored even when nothing was hit. Otherwise route would take the touch for a new one in the
    // next frame and press whatever the finger had slid onto. It is stored before the handlers
    // run, so pressedElement already knows it.
    m_pointers.push_back(pointer);
    if (pointer.path.empty()) return;
    deliver(pointer.path, "onPointerDown",
            makeEvent(id, position, {0.0f, 0.0f}, position, pointer.element, pointer.target),
            [](Component& c, const PointerEvent& e) { c.onPointerDown(e); });
}

void UiSystem::drag(Pointer& pointer, glm::vec2 position) {
    const glm::vec2 delta = position - pointer.lastPosition;
    // Updated before the early return. Moving from (100, 100) to (104, 97) gives a delta of (4,
    // -3), and the next delta counts from there.
    pointer.lastPosition = position;
    // The path is still the one of the press: a drag that leaves the element goes on reaching it.
    if (pointer.path.empty() || delta == glm::vec2(0.0f)) return;
    const Pointer held = pointer;  // handlers may load a scene, which clears the pointer list
    deliver(held.path, "onPointerDrag",
            makeEvent(held.id, position, delta, held.pressPosition, held.element, held.target),
            [](Component& c, const PointerEvent& e) { c.onPointerDrag(e); });
}

void UiSystem::release(Pointer& pointer, glm::vec2 position, bool cancelled) {
    if (pointer.path.empty()) return;
    // What lies under the finger is judged before the release handlers run:
    // a button that hides itself on release still gets its click.
    const Hit over = cancelled ? Hit{} : hitNow(position);
    const PointerEvent event = makeEvent(pointer.id, position, position - pointer.lastPosition, pointer.pressPosition,
                                         pointer.element, pointer.target);
    deliver(pointer.path, "onPointerUp", event, [](Component& c, const PointerEvent& e) { c.onPointerUp(e); });
    // The click needs the same element under the finger as at the press, not the same target:
    // pressing a button's label and letting go over its icon still clicks. A cancelled touch gets
    // its onPointerUp but no click.
    if (cancelled || !over.element || over.element->ref() != pointer.element || !over.interactable) return;
    deliver(pointer.path, "onPointerClick", event, [](Component& c, const PointerEvent& e) { c.onPointerClick(e); });
}

void UiSystem::route() {
    // Held by value, so handlers that change the input don't disturb the loops below.
    const std::vector<Touch> touches = m_world.input().touches();
    // A touch that vanished without ending (the input was reset) lets go without a click.
    for (std::size_t i = 0; i < m_pointers.size();) {
        const int id = m_pointers[i].id;
        if (std::any_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.id == id; })) {
            ++i;
            continue;
        }
        // Copied and erased before the release, as its handlers may clear the list; the loop
        // checks the size again on each pass.
        Pointer gone = m_pointers[i];
        m_pointers.erase(m_pointers.begin() + static_cast<std::ptrdiff_t>(i));
        // Released where it was last seen, so the delta is zero.
        release(gone, gone.lastPosition, true);
    }
    // Ignored ids are forgotten once no touch carries them, so a later touch that reuses the id is
    // heard.
    m_ignored.erase(std::remove_if(m_ignored.begin(), m_ignored.end(),
                                   [&](int id) {
                                       return std::none_of(touches.begin(), touches.end(),
                                                           [&](const Touch& t) { return t.id == id; });
                                   }),
                    m_ignored.end());

    for (const Touch& touch : touches) {
        const bool ended = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled;
        const bool cancelled = touch.phase == TouchPhase::Cancelled;
        // Also skips the rest of this frame's touches when a handler earlier in the loop loaded a
        // scene.
        if (std::find(m_ignored.begin(), m_ignored.end(), touch.id) != m_ignored.end()) continue;
        auto it = std::find_if(m_pointers.begin(), m_pointers.end(), [&](const Pointer& p) { return p.id == touch.id; });
        if (it == m_pointers.end()) {
            // New to us: it went down this frame (and may have come up in the same frame).
            press(touch.id, touch.position);
            if (!ended) continue;
            // Looked up again, because the press added to the vector and its handlers may have
            // cleared it. A tap that begins and ends within one frame thus gets its down, up and
            // click in this pass.
            it = std::find_if(m_pointers.begin(), m_pointers.end(), [&](const Pointer& p) { return p.id == touch.id; });
            if (it == m_pointers.end()) continue;
        } else if (touch.phase == TouchPhase::Moved) {
            drag(*it, touch.position);
            continue;
        }
        if (!ended) continue;
        Pointer done = *it;
        m_pointers.erase(it);
        // Movement in the last frame sends no drag; it arrives as the delta of the release event.
        release(done, touch.position, cancelled);
    }
}

void UiSystem::animate(World&, float, float) {
    layout();
    route();
}

void UiSystem::sceneUnloading(World&) {
    // Fingers still down across a scene load belong to the old scene: they
    // press nothing in the new one until they are lifted.
    for (const auto& p : m_pointers) m_ignored.push_back(p.id);
    // Includes touches that route has not seen yet. An id listed twice does no harm, as all its
    // copies are dropped together when the touch is gone.
    for (const Touch& t : m_world.input().touches()) m_ignored.push_back(t.id);
    m_pointers.clear();
    // The edit is dropped without being submitted.
    m_focused.reset();
}

// ---------------------------------------------------------------------------
// Text entry

InputField* UiSystem::focusedField() const { return m_focused.get(); }

void UiSystem::setFocusedField(InputField* field) {
    InputField* previous = m_focused.get();
    // The new field is in place before the old one is submitted, so code run by that submit
    // already finds the new focus. Passing null just ends the edit, and passing the same field
    // again submits nothing.
    m_focused = field;
    if (previous && previous != field && previous->isFocused()) previous->submit();
}

void UiSystem::typeText(const std::string& text) {
    // Text typed while no field has the focus is dropped.
    if (InputField* field = m_focused.get()) field->type(text);
}

void UiSystem::submitText() {
    if (InputField* field = m_focused.get()) field->submit();
}

}  // namespace engine
