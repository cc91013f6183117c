/*
 * Filters trigger contacts by tag, then counts them, logs an optional line and invokes the bound
 * methods in list order.
 */
#include "engine/physics/TriggerRelay.h"

#include "engine/core/Log.h"
#include "engine/core/Registration.h"
#include "engine/physics/PhysicsEvents.h"

namespace engine {

void TriggerRelay::onTriggerEnter(const Contact& contact) {
    if (!Tag.empty() && contact.tag != Tag) return;
    // Counted before the bindings run, so a listener that reads enters() finds this contact
    // included.
    ++m_enters;
    if (!EnterLog.empty()) Log::info(EnterLog);
    for (const auto& binding : OnEnter) binding.invoke();
}

void TriggerRelay::onTriggerExit(const Contact& contact) {
    // The tag is compared afresh on exit, independently of the enter event.
    if (!Tag.empty() && contact.tag != Tag) return;
    ++m_exits;
    if (!ExitLog.empty()) Log::info(ExitLog);
    for (const auto& binding : OnExit) binding.invoke();
}

}  // namespace engine

using engine::TriggerRelay;

VELMORRA_REGISTER(TriggerRelay) {
    type.field("Tag", &TriggerRelay::Tag);
    type.field("OnEnter", &TriggerRelay::OnEnter);
    type.field("OnExit", &TriggerRelay::OnExit);
    type.field("EnterLog", &TriggerRelay::EnterLog);
    type.field("ExitLog", &TriggerRelay::ExitLog);
}
