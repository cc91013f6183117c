/*
 * Enters a group into the world's UiFocus when it is enabled and takes it out when it is disabled,
 * stamping each opening with a rising serial.
 */
#include "engine/ui/FocusGroup.h"

#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiFocus.h"

namespace engine {

namespace {
std::uint64_t g_openings = 0;
}

void FocusGroup::onEnable() {
    // Taken before add(), so the group is handed over with its new serial; a reopened group gets a
    // fresh, higher one.
    m_serial = ++g_openings;
    if (auto* focus = UiFocus::of(world())) focus->add(*this);
}

void FocusGroup::onDisable() {
    if (auto* focus = UiFocus::of(world())) focus->remove(*this);
}

void FocusGroup::onApplicationFocus(bool focused) {
    if (focused || !PauseOnFocusLoss) return;
    auto* focus = UiFocus::of(world());
    if (focus && focus->top() == this) focus->back();
}

VELMORRA_REGISTER(FocusGroup) {
    type.field("FirstSelected", &FocusGroup::FirstSelected);
    type.field("BackButton", &FocusGroup::BackButton);
    type.field("Navigation", &FocusGroup::Navigation);
    type.field("PauseOnFocusLoss", &FocusGroup::PauseOnFocusLoss);
}

}  // namespace engine
