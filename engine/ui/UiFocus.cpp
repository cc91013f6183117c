/*
 * Drives buttons from the keyboard and gamepad. Each animate call picks the top focus group: if it
 * navigates, the held keys are claimed for the menu, and direction, Tab, confirm and back keys act
 * on it; otherwise a back key can press its BackButton, and then the button shortcuts run. The
 * focus is a handle checked against the top group before it is used, since a click may close or
 * destroy what it points to. Claimed keys stay claimed until released, which ownsKey reports to
 * callers.
 */
#include "engine/ui/UiFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonShortcut.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FocusGroup.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

const bool registered = registerSystem(UiFocus::kOrder, [](World& w) -> std::unique_ptr<EngineSystem> {
    return std::make_unique<UiFocus>(w);
});

struct DirectionKey {
    const char* key;
    glm::vec2 direction;
};

constexpr DirectionKey kDirectionKeys[] = {
    {"Up", {0, 1}},    {"Down", {0, -1}},    {"Left", {-1, 0}},    {"Right", {1, 0}},
    {"PadUp", {0, 1}}, {"PadDown", {0, -1}}, {"PadLeft", {-1, 0}}, {"PadRight", {1, 0}},
};
constexpr const char* kConfirmKeys[] = {"Return", "Space", "PadA"};
constexpr const char* kMenuBackKeys[] = {"Back", "PadB"};
constexpr const char* kPlayBackKeys[] = {"Back", "PadStart"};

template <std::size_t N>
bool anyDown(const Input& in, const char* const (&keys)[N]) {
    return std::any_of(std::begin(keys), std::end(keys), [&](const char* k) { return in.keyDown(k); });
}

// The sort order of the root canvas above an object, and whether every canvas on the way is enabled.
struct CanvasPlace {
    bool shown = false;
    int sortOrder = 0;
};

// The walk goes upwards and overwrites sortOrder at each canvas, so the outermost one decides. One
// disabled canvas on the way hides the object, and an object under no canvas stays not shown.
CanvasPlace canvasPlaceOf(const Object& object) {
    CanvasPlace place;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        if (const auto* canvas = t->object().getComponent<Canvas>()) {
            if (!canvas->isActiveAndEnabled()) return {};
            place.shown = true;
            place.sortOrder = canvas->SortOrder;
        }
    }
    return place;
}

// An object counts as inside itself.
bool isInside(const Object& object, const Object& ancestor) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (&t->object() == &ancestor) return true;
    return false;
}

}  // namespace

UiFocus::UiFocus(World& world) : m_world(world) { (void)registered; }

UiFocus* UiFocus::of(World& world) { return world.system<UiFocus>(); }

// Adding a group twice keeps one entry.
void UiFocus::add(FocusGroup& group) {
    const Ref<FocusGroup> ref(&group);
    if (std::find(m_groups.begin(), m_groups.end(), ref) == m_groups.end()) m_groups.push_back(ref);
}

// Also sweeps out handles whose group is gone.
void UiFocus::remove(FocusGroup& group) {
    const Ref<FocusGroup> ref(&group);
    m_groups.erase(std::remove_if(m_groups.begin(), m_groups.end(), [&](const Ref<FocusGroup>& r) { return r == ref || !r; }),
                   m_groups.end());
}

void UiFocus::add(ButtonShortcut& shortcut) {
    const Ref<ButtonShortcut> ref(&shortcut);
    if (std::find(m_shortcuts.begin(), m_shortcuts.end(), ref) == m_shortcuts.end()) m_shortcuts.push_back(ref);
}

void UiFocus::remove(ButtonShortcut& shortcut) {
    const Ref<ButtonShortcut> ref(&shortcut);
    m_shortcuts.erase(std::remove_if(m_shortcuts.begin(), m_shortcuts.end(),
                                     [&](const Ref<ButtonShortcut>& r) { return r == ref || !r; }),
                      m_shortcuts.end());
}

// A shortcut fires at most once per call even when two of its keys go down together, and a key
// still claimed by a menu does not fire it.
void UiFocus::pressShortcuts(const Input& in) {
    // Collected first: a click may open or close what holds other shortcuts.
    std::vector<Ref<Button>> due;
    for (const auto& ref : m_shortcuts) {
        ButtonShortcut* shortcut = ref.get();
        if (!shortcut || !shortcut->isActiveAndEnabled()) continue;
        Button* button = shortcut->getComponent<Button>();
        if (!button || !button->isInteractable()) continue;
        for (const std::string& key : shortcut->Keys) {
            if (in.keyDown(key) && !m_keptKeys.count(key)) {
                due.emplace_back(button);
                break;
            }
        }
    }
    // The handle is tested again because an earlier click may have destroyed this button.
    for (const auto& button : due)
        if (button) button->click();
}

// The highest canvas sort order wins, and among equals the largest openedSerial. With orders 0, 5,
// 5 and serials 9, 3, 4 the third group is on top.
FocusGroup* UiFocus::top() {
    FocusGroup* best = nullptr;
    int bestOrder = std::numeric_limits<int>::min();
    for (const auto& ref : m_groups) {
        FocusGroup* group = ref.get();
        if (!group || !group->isActiveAndEnabled()) continue;
        const CanvasPlace place = canvasPlaceOf(group->object());
        if (!place.shown) continue;
        if (!best || place.sortOrder > bestOrder ||
            (place.sortOrder == bestOrder && group->openedSerial() > best->openedSerial())) {
            best = group;
            bestOrder = place.sortOrder;
        }
    }
    return best;
}

bool UiFocus::usable(Button& button, FocusGroup& group) {
    return button.isInteractable() && button.object().activeInHierarchy() && isInside(button.object(), group.object());
}

// The order found here is the Tab order, and its first button is the fallback focus. Inactive
// objects are skipped with everything below them.
std::vector<Button*> UiFocus::usableButtons(FocusGroup& group) {
    std::vector<Button*> found;
    // Depth first in hierarchy order; a nested group's buttons are its own.
    std::vector<Object*> stack{&group.object()};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy()) continue;
        if (o != &group.object() && o->getComponent<FocusGroup>()) continue;
        if (auto* button = o->getComponent<Button>(); button && usable(*button, group)) found.push_back(button);
        const auto& children = o->transform().children();
        // Pushed in reverse so that the first child is popped, and visited, first.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->object());
    }
    return found;
}

// Keeps the present focus while it is usable, then tries FirstSelected, then the first usable
// button. With none usable the focus stays unset.
void UiFocus::keepFocus(FocusGroup& group) {
    if (Button* now = m_focus.get(); now && usable(*now, group)) return;
    m_focus.reset();
    if (Button* first = group.FirstSelected.get(); first && usable(*first, group)) {
        m_focus = first;
        return;
    }
    const auto buttons = usableButtons(group);
    if (!buttons.empty()) m_focus = buttons.front();
}

// Notices a change of top group by itself, so a caller that asks between two animate calls does
// not get the previous group's button.
Button* UiFocus::focused() {
    FocusGroup* group = top();
    if (!group || !group->Navigation) return nullptr;
    if (group != m_topSeen.get()) {
        m_topSeen = group;
        m_focus.reset();
    }
    keepFocus(*group);
    return m_focus.get();
}

// Nothing is checked here; the next keepFocus replaces a button the top group cannot use.
void UiFocus::setFocus(Button* button) { m_focus = button; }

// Scores each button by its centre's distance along the direction plus twice its distance to the
// side, lowest first. Moving right, an offset of (100, 0) scores 100 and (40, 40) scores 40 + 80 =
// 120, so the straight one is chosen. With no candidate the focus stays put.
void UiFocus::move(glm::vec2 direction) {
    FocusGroup* group = top();
    Button* from = focused();
    if (!group || !from) return;
    UiSystem* ui = UiSystem::of(m_world);
    if (!ui) return;
    const auto fromRect = ui->screenRect(from->object());
    if (!fromRect) return;
    const glm::vec2 origin = fromRect->centre();
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Button* candidate : usableButtons(*group)) {
        if (candidate == from) continue;
        const auto rect = ui->screenRect(candidate->object());
        if (!rect) continue;
        const glm::vec2 offset = rect->centre() - origin;
        const float along = glm::dot(offset, direction);
        // Drops buttons behind the origin or level with it.
        if (along <= 1.0f) continue;
        const float across = std::abs(offset.x * direction.y - offset.y * direction.x);
        // Straight ahead wins over a nearer button off to the side.
        const float score = along + 2.0f * across;
        if (score < bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    if (best) m_focus = best;
}

bool UiFocus::confirm() {
    Button* button = focused();
    return button && button->click();
}

// Works for a group without Navigation too, which is how the play keys reach BackButton.
bool UiFocus::back() {
    FocusGroup* group = top();
    Button* button = group ? group->BackButton.get() : nullptr;
    return button && button->click();
}

// While a group navigates, the answer is yes for any key; afterwards only for those held over from
// it.
bool UiFocus::ownsKey(std::string_view key) const {
    return m_navigating || m_keptKeys.count(std::string(key)) > 0;
}

void UiFocus::animate(World& world, float, float) {
    const Input& in = world.input();
    // Released keys are let go first, before anything below consults the set.
    for (auto it = m_keptKeys.begin(); it != m_keptKeys.end();)
        it = in.key(*it) ? std::next(it) : m_keptKeys.erase(it);

    FocusGroup* group = top();
    if (group != m_topSeen.get()) {
        m_topSeen = group;
        m_focus.reset();
        m_stickHeld = glm::vec2(0.0f);
    }
    m_navigating = group && group->Navigation;
    if (!m_navigating) {
        if (group && anyDown(in, kPlayBackKeys)) back();
        pressShortcuts(in);
        return;
    }

    // Claimed before any action runs: if Space confirms a button that closes the menu, Space
    // remains claimed until it is let go and cannot also trigger a shortcut.
    for (const std::string& key : in.keysHeld()) m_keptKeys.insert(key);
    keepFocus(*group);
    for (const DirectionKey& d : kDirectionKeys)
        if (in.keyDown(d.key)) move(d.direction);
    // The stick steps once when it passes kStickStep and must fall below half of that before it
    // steps the same way again, so a value hovering near the threshold does not repeat. Swinging
    // straight to the other side steps at once.
    const glm::vec2 stick(in.axis("PadLeftX"), in.axis("PadLeftY"));
    for (int axis = 0; axis < 2; ++axis) {
        const float v = stick[axis];
        if (std::abs(v) < kStickStep * 0.5f) {
            m_stickHeld[axis] = 0.0f;
        } else if (const float way = v > 0 ? 1.0f : -1.0f; std::abs(v) > kStickStep && m_stickHeld[axis] != way) {
            m_stickHeld[axis] = way;
            glm::vec2 direction(0.0f);
            direction[axis] = m_stickHeld[axis];
            move(direction);
        }
    }
    if (in.keyDown("Tab")) {
        const auto buttons = usableButtons(*group);
        auto at = std::find(buttons.begin(), buttons.end(), m_focus.get());
        // Wraps from the last button to the first, and starts at the first when the focus is not
        // in the list.
        if (!buttons.empty()) m_focus = (at == buttons.end() || std::next(at) == buttons.end()) ? buttons.front() : *std::next(at);
    }
    // One press, one action: a confirm that opens or closes a popup does not also go back.
    if (anyDown(in, kConfirmKeys)) confirm();
    else if (anyDown(in, kMenuBackKeys)) back();
}

void UiFocus::sceneUnloading(World& world) {
    // Keys held through a load stay with the menu until let go, so nothing the player
    // held at the end of one scene acts on its own in the next.
    for (const std::string& key : world.input().keysHeld()) m_keptKeys.insert(key);
    // Groups and shortcuts leave with their objects (their handles read as unset); the
    // ones that live through loads stay.
    m_topSeen.reset();
    m_focus.reset();
    // Until the next animate, ownsKey answers from the kept keys alone.
    m_navigating = false;
}

}  // namespace engine
