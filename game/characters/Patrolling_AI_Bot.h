#pragma once
// A character that walks to one waypoint of its route at a time on the
// navigation mesh. Reaching a waypoint does not move it on: the bot markers
// advance wp_no as the story goes (through Instance, the bot created last).

#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/characters/CharacterSupport.h"

namespace game {

class Patrolling_AI_Bot : public engine::Component {
public:
    static engine::Ref<Patrolling_AI_Bot> Instance;

    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::Animator> Anim;
    float walk_speed = 2.0f;
    float stoping_distance = 0.0f;
    int wp_no = 0;
    std::vector<engine::ObjectRef> waypoints;
    bool run = false;
    bool holdwalk = false;
    bool start = false;

    void onCreate() override;
    void onEnable() override;
    void onStart() override;
    void onUpdate() override;

private:
    // The current waypoint, or null (with a warning once) when the route has none to give.
    engine::Object* currentWaypoint();
    // The agent is as close as the mesh lets it get: nothing pending, nothing left to walk.
    bool agentCannotGetCloser() const;
    void setFlag(bool value);

    glm::vec3 m_requested{0.0f};
    bool m_hasRequest = false;
    bool m_requestRefused = false;
    characters::WarnOnce m_noWaypoint;
    characters::WarnOnce m_noAgent;
    characters::WarnOnce m_stuck;
};

}  // namespace game
