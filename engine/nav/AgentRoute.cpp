/*
 * Steps an index through Waypoints and hands each position to the NavMeshAgent on the same object.
 * onUpdate polls the agent and sends it again, waits, or moves the index on; head does the sending
 * and keeps in m_sent whether the agent took the destination.
 */
#include "engine/nav/AgentRoute.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"

namespace engine {

void AgentRoute::onStart() {
    m_index = 0;
    // An empty list is finished from the start, without writing FinishedLog.
    m_finished = Waypoints.empty();
    head();
}

void AgentRoute::head() {
    m_sent = false;
    if (m_finished || m_index >= int(Waypoints.size())) return;
    auto* agent = getComponent<NavMeshAgent>();
    Object* waypoint = Waypoints[std::size_t(m_index)].get();
    if (!agent || !waypoint) return;
    m_sentTo = waypoint->transform().position();
    m_sent = agent->setDestination(m_sentTo);
}

void AgentRoute::onUpdate() {
    if (m_finished) return;
    auto* agent = getComponent<NavMeshAgent>();
    if (!agent || !agent->isActiveAndEnabled()) return;
    Object& waypoint = *Waypoints[std::size_t(m_index)];  // an unset waypoint is a scene error, reported by the world
    // A waypoint that moved is followed.
    if (!m_sent || glm::length(waypoint.transform().position() - m_sentTo) > 0.1f) {
        // This is also the retry after a refused destination. Returning leaves the arrival test to
        // a later update, so it is not made in the same call as the new request.
        head();
        return;
    }
    if (agent->pathPending() || agent->remainingDistance() > ArrivalDistance) return;
    if (m_index + 1 < int(Waypoints.size())) {
        ++m_index;
    } else if (Loop) {
        m_index = 0;
    } else {
        m_finished = true;
        if (!FinishedLog.empty()) Log::info(FinishedLog);
        return;
    }
    head();
}

}  // namespace engine

using engine::AgentRoute;

VELMORRA_REGISTER(AgentRoute) {
    type.field("Waypoints", &AgentRoute::Waypoints);
    type.field("Loop", &AgentRoute::Loop);
    type.field("ArrivalDistance", &AgentRoute::ArrivalDistance);
    type.field("FinishedLog", &AgentRoute::FinishedLog);
}
