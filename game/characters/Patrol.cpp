/*
 * onStart finds the agent and sends it off; after that onUpdate asks for another point whenever
 * the agent is close to its goal. Between calls `destPoint` names the point to try next, not the
 * one being walked to. Once `m_givenUp` is set, nothing here lowers it.
 */
#include "game/characters/Patrol.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace game {

namespace {
constexpr float kNextPointWithin = 0.5f;
}

void Patrol::onStart() {
    agent = getComponent<engine::NavMeshAgent>();
    if (!agent) {
        m_noAgent.warn(*this, "no NavMeshAgent on the character; it stays where it is");
        return;
    }
    agent->AutoBraking = false;
    GotoNextPoint();
}

void Patrol::GotoNextPoint() {
    if (points.empty()) {
        m_noPoints.warn(*this, "no points to walk; it stays where it is");
        return;
    }
    if (!agent || m_givenUp) return;
    const std::size_t count = points.size();
    if (destPoint < 0 || destPoint >= static_cast<int>(count)) destPoint = 0;
    engine::Object* point = points[static_cast<std::size_t>(destPoint)].get();
    // Advanced before the point is tried, so a refused one is not asked for again straight away.
    // With 3 points, 2 is followed by 0.
    destPoint = (destPoint + 1) % static_cast<int>(count);

    // A destroyed point, or one the mesh does not reach, is passed over; a
    // whole lap of them leaves the walker standing instead of asking every frame.
    const bool sent = point && agent->setDestination(point->transform().position());
    // A refusal while the agent is inactive says nothing about the point, so it does not count
    // towards giving up.
    if (sent || !agent->isActiveAndEnabled()) {
        m_refusedInARow = 0;
        return;
    }
    if (!point) engine::Log::warning(characters::where(*this) + ": a point is unset or was destroyed; it is passed over");
    if (++m_refusedInARow >= count) {
        m_givenUp = true;
        engine::Log::warning(characters::where(*this) + ": none of its points can be walked to; it stays where it is");
    }
}

void Patrol::onUpdate() {
    if (!agent || m_givenUp) return;
    // While a path is pending, the remaining distance does not yet describe the new route and
    // could skip a point.
    if (!agent->pathPending() && agent->remainingDistance() < kNextPointWithin) GotoNextPoint();
}

}  // namespace game

using game::Patrol;
VELMORRA_REGISTER(Patrol) {
    VELMORRA_FIELD(points);
    VELMORRA_FIELD(destPoint);
    VELMORRA_FIELD(agent);
    VELMORRA_METHOD(GotoNextPoint);
}
