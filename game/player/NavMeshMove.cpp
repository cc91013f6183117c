#include "game/player/NavMeshMove.h"

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace game {

void NavMeshMove::onStart() {
    agent = getComponent<engine::NavMeshAgent>();
    agent->Speed = speed;
    agent->setDestination(Destination->transform().position());
    // Measured now too, so the trail never reads a distance of 0 from before the first frame.
    measure();
}

void NavMeshMove::onUpdate() { measure(); }

void NavMeshMove::measure() {
    distance = glm::distance(transform().position(), Destination->transform().position());
}

}  // namespace game

using game::NavMeshMove;
VELMORRA_REGISTER(NavMeshMove) {
    type.field("agent", &NavMeshMove::agent);
    type.field("Destination", &NavMeshMove::Destination);
    type.field("distance", &NavMeshMove::distance);
    type.field("StoppingDistance", &NavMeshMove::StoppingDistance);
    type.field("speed", &NavMeshMove::speed);
}
