#pragma once
// A popup or menu that keys and controller buttons can operate. While it is
// the topmost open group (UiFocus), one of its buttons holds the focus:
// the arrow keys, the d-pad and the left stick move it, Return, Space and the
// controller's A press it, and the back key (Escape, Android's back, the
// controller's back button, and its B inside menus) presses `BackButton`.
//
//   {"type": "FocusGroup", "FirstSelected": "@ok:Button", "BackButton": "@close:Button"}
//
// A group with `Navigation` off only listens for the back key and the
// controller's start button: the in-play buttons use it so that Escape pauses
// while the keys and the controller keep steering the player. With
// `PauseOnFocusLoss`, losing the window's focus while the group is on top
// presses its back button too, as a phone game pauses when it goes away.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {

class Button;

class FocusGroup : public Component {
public:
    Ref<Button> FirstSelected;  // focused when the group opens; none: its first usable button
    Ref<Button> BackButton;     // pressed by the back key; none: the back key does nothing here
    bool Navigation = true;
    bool PauseOnFocusLoss = false;

    // Order in which groups were opened; the later of two open groups on one canvas is on top.
    std::uint64_t openedSerial() const { return m_serial; }

    void onEnable() override;
    void onDisable() override;
    void onApplicationFocus(bool focused) override;

private:
    std::uint64_t m_serial = 0;
};

}  // namespace engine
