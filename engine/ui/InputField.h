#pragma once
// A one-line text entry. A click focuses it; while focused, typed text (the
// window's text input, or UiSystem::typeText) is appended; a press anywhere
// else or submit() ends the edit and runs OnEndEdit. Every change runs
// OnValueChanged. TextComponent shows the text; Placeholder is shown while
// the text is empty. CharacterLimit 0 means no limit. The text is the "Text"
// field of scene files.

#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class InputField : public Selectable {
public:
    std::string Value;
    int CharacterLimit = 0;
    Ref<engine::Text> TextComponent;
    ObjectRef Placeholder;
    UiEvent<std::string> OnValueChanged;
    UiEvent<std::string> OnEndEdit;

    const std::string& text() const { return Value; }
    void setText(const std::string& text);
    void setTextWithoutNotify(const std::string& text);
    bool isFocused() const { return m_focused; }
    void focus();
    // Appends typed text while focused (backspace characters remove the last character).
    void type(const std::string& typed);
    // Ends the edit: OnEndEdit runs with the text.
    void submit();

    void onStart() override;
    void onDisable() override;
    void onPointerClick(const PointerEvent&) override;

private:
    std::string limited(const std::string& text) const;
    void apply(const std::string& text, bool notify);
    void refresh();
    bool m_focused = false;
};

}  // namespace engine
