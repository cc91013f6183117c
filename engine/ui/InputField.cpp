/*
 * Edits a line of UTF-8 text. Code, typed input and the starting value all go through apply(),
 * which cuts the text to the limit, stores it, updates the label and placeholder, and then
 * notifies. Focus is held both in m_focused and as the focused field of UiSystem, so submit() and
 * onDisable() clear the two together.
 */
#include "engine/ui/InputField.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
// In UTF-8 the bytes after a character's first have the form 10xxxxxx, so masking with 0xC0 leaves
// 0x80.
bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Drops the last UTF-8 character, not just its last byte.
void popCharacter(std::string& text) {
    while (!text.empty() && continuationByte(text.back())) text.pop_back();
    if (!text.empty()) text.pop_back();
}
}  // namespace

std::string InputField::limited(const std::string& text) const {
    if (CharacterLimit <= 0) return text;
    std::string out;
    int characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a first byte counts, and the loop stops before adding it, so characters stay whole:
        // with a limit of 2, "aéb" gives "aé", which is three bytes.
        if (!continuationByte(text[i]) && ++characters > CharacterLimit) break;
        out += text[i];
    }
    return out;
}

void InputField::apply(const std::string& text, bool notify) {
    const std::string next = limited(text);
    // Compared after the cut, so typing into a full field raises no event.
    const bool changed = next != Value;
    Value = next;
    refresh();
    if (changed && notify) OnValueChanged.invoke(this, "OnValueChanged", Value);
}

void InputField::refresh() {
    if (engine::Text* shown = TextComponent.get()) shown->setText(Value);
    if (Object* placeholder = Placeholder.get()) placeholder->setActive(Value.empty());
}

void InputField::setText(const std::string& text) { apply(text, true); }
void InputField::setTextWithoutNotify(const std::string& text) { apply(text, false); }

void InputField::focus() {
    if (!isInteractable() || m_focused) return;
    m_focused = true;
    if (UiSystem* ui = UiSystem::of(world())) ui->setFocusedField(this);
}

void InputField::type(const std::string& typed) {
    if (!m_focused) return;
    std::string next = Value;
    for (char c : typed) {
        if (c == '\b') popCharacter(next);
        else if (c != '\n' && c != '\r') next += c;
    }
    apply(next, true);
}

void InputField::submit() {
    if (!m_focused) return;
    // Cleared before the listeners run, so a listener that calls submit() again returns at once.
    m_focused = false;
    if (UiSystem* ui = UiSystem::of(world()); ui && ui->focusedField() == this) ui->setFocusedField(nullptr);
    OnEndEdit.invoke(this, "OnEndEdit", Value);
}

// Applies the limit to the starting text and shows it, without an event.
void InputField::onStart() { apply(Value, false); }

void InputField::onDisable() {
    Selectable::onDisable();
    // Unlike submit(), this drops the focus without running OnEndEdit.
    if (!m_focused) return;
    m_focused = false;
    if (UiSystem* ui = UiSystem::of(world()); ui && ui->focusedField() == this) ui->setFocusedField(nullptr);
}

void InputField::onPointerClick(const PointerEvent&) { focus(); }

VELMORRA_REGISTER(InputField) {
    type.field("Interactable", &InputField::Interactable);
    type.field("Text", &InputField::Value);
    type.field("CharacterLimit", &InputField::CharacterLimit);
    type.field("TextComponent", &InputField::TextComponent);
    type.field("Placeholder", &InputField::Placeholder);
    type.field("OnValueChanged", &InputField::OnValueChanged);
    type.field("OnEndEdit", &InputField::OnEndEdit);
}

}  // namespace engine
