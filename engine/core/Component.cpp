/*
 * Hands a component's timers, routines and enabled changes to its world, which does the work. The
 * world and object pointers start out null and are used unchecked, so these calls must wait until
 * both are set, later than a derived class's constructor.
 */
#include "engine/core/Component.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return m_object->transform(); }

void Component::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    // The flag changes before the world is told, so code run in response already sees the new
    // state.
    m_enabled = enabled;
    m_world->onComponentEnabledChanged(*this, enabled);
}

// A component queued for destruction counts as inactive at once, even while its enabled flag is
// still true.
bool Component::isActiveAndEnabled() const { return m_enabled && m_object->activeInHierarchy() && !m_destroyQueued; }

void Component::invoke(std::string_view method, float delaySeconds) { m_world->invoke(*this, method, delaySeconds); }
void Component::invokeMember(void (Component::*method)(), float delaySeconds) {
    m_world->invoke(*this, method, delaySeconds);
}
void Component::cancelInvoke() { m_world->cancelInvoke(*this, {}); }
void Component::cancelInvoke(std::string_view method) { m_world->cancelInvoke(*this, method); }
bool Component::isInvoking() const { return m_world->isInvoking(*this, {}); }
bool Component::isInvoking(std::string_view method) const { return m_world->isInvoking(*this, method); }

RoutineRef Component::startRoutine(Routine routine) { return m_world->startRoutine(*this, std::move(routine)); }
void Component::stopRoutine(RoutineRef routine) { m_world->stopRoutine(routine); }
void Component::stopAllRoutines() { m_world->stopRoutines(*this); }

}  // namespace engine
