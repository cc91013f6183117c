#pragma once
// A button: a click (a press and a release on it) runs its OnClick
// listeners while it is interactable.
//
//   button->OnClick.addListener([self = Ref<Checkpoint>(this)] { self->Task(); });
//   {"type": "Button", "OnClick": [{"target": "@level:GameManager", "method": "InfoOK"}]}

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button : public Selectable {
public:
    UiEvent<> OnClick;

    // Runs the click listeners as a click would, if the button is interactable; true when it was.
    bool click();

    void onPointerClick(const PointerEvent&) override;
};

}  // namespace engine
