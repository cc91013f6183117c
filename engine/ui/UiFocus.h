#pragma once
// Keyboard and controller operation of the interface (order 505: after the
// pointer routing of the frame, before the touch controls read the keys).
//
// Of the open FocusGroups (active, enabled, under an enabled canvas) the one
// on the highest canvas is on top, the later opened of two on one canvas.
// Only that group hears keys. In a group with Navigation:
//   Up Down Left Right, PadUp..PadRight, the left stick   move the focus to the
//                              nearest usable button that way (Tab: the next in order)
//   Return, Space, PadA        press the focused button
//   Back (Escape, Android's back, the controller's back), PadB   press the group's BackButton
// and those keys, while such a group is open, are the menu's: the touch
// controls do not see them, and a key pressed in a menu stays the menu's
// until it is let go, so the Space that closed a popup does not also jump.
// In a group without Navigation only Back and PadStart are heard. With no
// menu open, ButtonShortcuts press their buttons.
//
// The focus is kept on a usable button (active, interactable, inside the
// group): when it goes, the group's FirstSelected, else its first usable
// button in hierarchy order, takes it.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/EngineSystem.h"
#include "engine/core/Handle.h"

namespace engine {

class World;
class Input;
class Button;
class FocusGroup;
class ButtonShortcut;

class UiFocus final : public EngineSystem {
public:
    static constexpr int kOrder = 505;
    // A stick pushed past this reads as one step of the focus; it must come back under half of it,
    // or over to the other side, before it steps again.
    static constexpr float kStickStep = 0.6f;

    explicit UiFocus(World& world);
    static UiFocus* of(World& world);

    void add(FocusGroup& group);
    void remove(FocusGroup& group);
    void add(ButtonShortcut& shortcut);
    void remove(ButtonShortcut& shortcut);

    // The group on top now, or null.
    FocusGroup* top();
    // The button holding the focus, or null (none when the top group has no Navigation).
    Button* focused();
    void setFocus(Button* button);
    // Moves the focus one step; `direction` is a unit screen direction (+x right, +y up).
    void move(glm::vec2 direction);
    // Presses the focused button, or the top group's back button; true when a button ran.
    bool confirm();
    bool back();

    // Whether the touch controls should leave this key alone: a menu with Navigation is open,
    // or the key went down while one was and has not been let go since.
    bool ownsKey(std::string_view key) const;
    // Whether the controller's sticks belong to a menu this frame.
    bool ownsSticks() const { return m_navigating; }

    void animate(World& world, float dt, float unscaledDt) override;
    void sceneUnloading(World& world) override;

private:
    std::vector<Button*> usableButtons(FocusGroup& group);
    bool usable(Button& button, FocusGroup& group);
    void keepFocus(FocusGroup& group);
    void pressShortcuts(const Input& in);

    World& m_world;
    std::vector<Ref<FocusGroup>> m_groups;
    std::vector<Ref<ButtonShortcut>> m_shortcuts;
    Ref<FocusGroup> m_topSeen;
    Ref<Button> m_focus;
    bool m_navigating = false;
    glm::vec2 m_stickHeld{0.0f};
    std::unordered_set<std::string> m_keptKeys;  // menu keys still held since a menu took them
};

}  // namespace engine
