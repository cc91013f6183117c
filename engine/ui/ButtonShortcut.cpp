/*
 * Adds the shortcut to its world's UiFocus when enabled and removes it when disabled; if the world
 * has none, both do nothing.
 */
#include "engine/ui/ButtonShortcut.h"

#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/ui/UiFocus.h"

namespace engine {

void ButtonShortcut::onEnable() {
    if (auto* focus = UiFocus::of(world())) focus->add(*this);
}

void ButtonShortcut::onDisable() {
    if (auto* focus = UiFocus::of(world())) focus->remove(*this);
}

VELMORRA_REGISTER(ButtonShortcut) { type.field("Keys", &ButtonShortcut::Keys); }

}  // namespace engine
