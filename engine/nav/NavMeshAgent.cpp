/*
 * Forwards an agent's calls to the world's NavigationSystem, passing the agent itself along.
 * Enabling the component adds it to that system and disabling removes it. Each call looks the
 * system up again and allows for its absence: commands then do nothing or return false, and
 * queries return a neutral value.
 */
#include "engine/nav/NavMeshAgent.h"

#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"

namespace engine {

namespace {
NavigationSystem* navigationOf(const Component& c) { return c.world().system<NavigationSystem>(); }
}  // namespace

void NavMeshAgent::onEnable() {
    if (auto* nav = navigationOf(*this)) nav->add(*this);
}

void NavMeshAgent::onDisable() {
    if (auto* nav = navigationOf(*this)) nav->remove(*this);
}

// False either because the world has no navigation system or because the system turned the target
// down; the two look alike to the caller.
bool NavMeshAgent::setDestination(const glm::vec3& target) {
    auto* nav = navigationOf(*this);
    return nav && nav->setDestination(*this, target);
}

void NavMeshAgent::resetPath() {
    if (auto* nav = navigationOf(*this)) nav->resetPath(*this);
}

bool NavMeshAgent::warp(const glm::vec3& position) {
    auto* nav = navigationOf(*this);
    return nav && nav->warp(*this, position);
}

bool NavMeshAgent::pathPending() const {
    auto* nav = navigationOf(*this);
    return nav && nav->pathPending(*this);
}

bool NavMeshAgent::hasPath() const {
    auto* nav = navigationOf(*this);
    return nav && nav->hasPath(*this);
}

NavPathStatus NavMeshAgent::pathStatus() const {
    auto* nav = navigationOf(*this);
    return nav ? nav->pathStatus(*this) : NavPathStatus::None;
}

// Without a navigation system this is 0, which on its own reads as having arrived. AgentRoute is
// not misled, because setDestination also fails then and it tests the distance only after a
// destination was accepted.
float NavMeshAgent::remainingDistance() const {
    auto* nav = navigationOf(*this);
    return nav ? nav->remainingDistance(*this) : 0.0f;
}

glm::vec3 NavMeshAgent::velocity() const {
    auto* nav = navigationOf(*this);
    return nav ? nav->velocity(*this) : glm::vec3(0.0f);
}

bool NavMeshAgent::isOnNavMesh() const {
    auto* nav = navigationOf(*this);
    return nav && nav->isOnMesh(*this);
}

}  // namespace engine

using engine::NavMeshAgent;

VELMORRA_REGISTER(NavMeshAgent) {
    type.field("Speed", &NavMeshAgent::Speed);
    type.field("AngularSpeed", &NavMeshAgent::AngularSpeed);
    type.field("Acceleration", &NavMeshAgent::Acceleration);
    type.field("StoppingDistance", &NavMeshAgent::StoppingDistance);
    type.field("AutoBraking", &NavMeshAgent::AutoBraking);
    type.field("Radius", &NavMeshAgent::Radius);
    type.field("Height", &NavMeshAgent::Height);
    type.field("UpdateRotation", &NavMeshAgent::UpdateRotation);
}
