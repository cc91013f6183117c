#include "game/characters/Patrolling_AI_Bot.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace game {

engine::Ref<Patrolling_AI_Bot> Patrolling_AI_Bot::Instance;

namespace {
// Slack on the agent's own stopping point when telling "arrived as near as it can".
constexpr float kArrivalSlack = 0.1f;
constexpr float kStandingSpeed = 0.05f;
// Standing this much farther than its stopping distance is worth a warning, not a rounding of the mesh.
constexpr float kFarFromWaypoint = 0.5f;
}  // namespace

void Patrolling_AI_Bot::onCreate() { Instance = this; }

void Patrolling_AI_Bot::onEnable() { m_hasRequest = false; }

void Patrolling_AI_Bot::onStart() {
    agent = getComponent<engine::NavMeshAgent>();
    if (agent) {
        agent->Speed = walk_speed;
        agent->StoppingDistance = stoping_distance;
    } else {
        m_noAgent.warn(*this, "no NavMeshAgent on the character; it animates but cannot walk");
    }
    Anim = characters::animatorOf(object());
    if (holdwalk && Anim) Anim->setBool("holdwalk", true);
}

engine::Object* Patrolling_AI_Bot::currentWaypoint() {
    if (wp_no < 0 || wp_no >= static_cast<int>(waypoints.size())) {
        m_noWaypoint.warn(*this, "waypoint " + std::to_string(wp_no) + " is not on its route of " +
                                     std::to_string(waypoints.size()) + "; it stands still");
        return nullptr;
    }
    engine::Object* waypoint = waypoints[static_cast<std::size_t>(wp_no)].get();
    if (!waypoint) {
        m_noWaypoint.warn(*this, "waypoint " + std::to_string(wp_no) + " is unset or was destroyed; it stands still");
        return nullptr;
    }
    m_noWaypoint.clear();
    return waypoint;
}

bool Patrolling_AI_Bot::agentCannotGetCloser() const {
    if (!agent || !agent->isActiveAndEnabled()) return true;
    if (m_requestRefused) return true;
    if (agent->pathPending()) return false;
    return agent->remainingDistance() <= agent->StoppingDistance + kArrivalSlack &&
           glm::length(agent->velocity()) < kStandingSpeed;
}

void Patrolling_AI_Bot::setFlag(bool value) {
    if (Anim) Anim->setBool(run ? "run" : "walk", value);
}

void Patrolling_AI_Bot::onUpdate() {
    engine::Object* waypoint = currentWaypoint();
    if (!waypoint) {
        // Nowhere to go: stand, never run on the spot.
        if (agent && m_hasRequest) agent->resetPath();
        m_hasRequest = false;
        setFlag(false);
        return;
    }
    const glm::vec3 target = waypoint->transform().position();

    // The destination follows the waypoint every frame; a path is asked for
    // again only when the waypoint moved or a new one took its place.
    if (start && agent) {
        // Someone else may have sent the agent elsewhere meanwhile (a running behaviour while this was off).
        if (!m_hasRequest || target != m_requested || agent->destination() != target) {
            m_requested = target;
            m_hasRequest = true;
            m_requestRefused = !agent->setDestination(target) && agent->isActiveAndEnabled();
            m_stuck.clear();
        }
    }

    const float distance = glm::distance(transform().position(), target);
    if (distance <= stoping_distance) {
        setFlag(false);
    } else if (start) {
        // A waypoint off the mesh, or one the agent cannot reach, leaves it as
        // near as it gets: it stops walking there instead of walking on the spot.
        if (m_hasRequest && agentCannotGetCloser()) {
            if (distance > stoping_distance + kFarFromWaypoint)
                m_stuck.warn(*this, "cannot get within " + std::to_string(stoping_distance) + " of waypoint " +
                                        std::to_string(wp_no) + "; it waits where it is");
            setFlag(false);
        } else {
            setFlag(true);
        }
    }
}

}  // namespace game

using game::Patrolling_AI_Bot;
VELMORRA_REGISTER(Patrolling_AI_Bot) {
    VELMORRA_FIELD(agent);
    VELMORRA_FIELD(Anim);
    VELMORRA_FIELD(walk_speed);
    VELMORRA_FIELD(stoping_distance);
    VELMORRA_FIELD(wp_no);
    VELMORRA_FIELD(waypoints);
    VELMORRA_FIELD(run);
    VELMORRA_FIELD(holdwalk);
    VELMORRA_FIELD(start);
}
