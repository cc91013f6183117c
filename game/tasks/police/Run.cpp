/*
 * Moves a character along a route while the player is within range. onStart fetches the agent and
 * gives it its speed; onUpdate then looks up the waypoint for index afresh, so a change of index
 * from outside takes effect on the next update. Near the player the agent is sent to that point,
 * otherwise it is stopped and the animation flag cleared.
 */
#include "game/tasks/police/Run.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace game {

engine::Ref<Run> Run::Instance;

// One reference for the whole class: a Run created later replaces an earlier one.
void Run::onCreate() { Instance = this; }

void Run::onStart() {
    Target = currentWaypoint();
    agent = &require<engine::NavMeshAgent>();
    agent->Speed = move_speed;
}

// The waypoint switches may move the index past the end of the route; he then keeps to its last point.
engine::ObjectRef Run::currentWaypoint() {
    if (waypoints.empty()) return {};
    // With 3 waypoints the valid indices are 0 to 2; 3 or -1 gives the last point.
    if (index < 0 || index >= static_cast<int>(waypoints.size())) {
        // onUpdate comes here repeatedly, so the flag keeps the log to one warning per component.
        if (!m_warnedPastRoute) {
            engine::Log::warning("Run on \"" + object().path() + "\": waypoint " + std::to_string(index) +
                                 " is not on its route of " + std::to_string(waypoints.size()) +
                                 "; keeping to the last point");
            m_warnedPastRoute = true;
        }
        return waypoints.back();
    }
    return waypoints[static_cast<std::size_t>(index)];
}

void Run::setMoving(bool moving) { Main_Model->require<engine::Animator>().setBool(walk ? "walk" : "run", moving); }

void Run::onUpdate() {
    Target = currentWaypoint();
    const glm::vec3 here = transform().position();
    if (glm::distance(here, player->transform().position()) < player_detectrange) {
        if (!Target) return;
        const glm::vec3 goal = Target->transform().position();
        if (glm::distance(here, goal) >= Min_Distance) {
            agent->setStopped(false);
            agent->StoppingDistance = Min_Distance;
            agent->setDestination(goal);
            // The goal's height is replaced by his own, so he turns without tilting up or down.
            transform().lookAt({goal.x, here.y, goal.z});
            setMoving(true);
        }
    } else {
        setMoving(false);
        agent->setStopped(true);
    }
}

}  // namespace game

using game::Run;
VELMORRA_REGISTER(Run) {
    VELMORRA_FIELD(agent);
    VELMORRA_FIELD(Main_Model);
    VELMORRA_FIELD(player_detectrange);
    VELMORRA_FIELD(Min_Distance);
    VELMORRA_FIELD(move_speed);
    VELMORRA_FIELD(Target);
    VELMORRA_FIELD(waypoints);
    VELMORRA_FIELD(player);
    VELMORRA_FIELD(index);
    VELMORRA_FIELD(walk);
}
