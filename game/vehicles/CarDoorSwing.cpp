/*
 * Eases one door node of the car model towards open or shut by polling CarInteraction each frame.
 * Nothing notifies it of an exit: it compares driving with the previous frame's value and counts
 * the seconds since the change.
 */
#include "game/vehicles/CarDoorSwing.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/scene3d/ModelRenderer.h"
#include "game/vehicles/CarInteraction.h"

namespace game {

void CarDoorSwing::onUpdate() {
    CarInteraction* interaction = Interaction.get();
    auto* renderer = object().getComponent<engine::ModelRenderer>();
    if (!interaction || !renderer) return;
    const float dt = world().time().deltaTime();
    const bool driving = interaction->driving();
    if (m_wasDriving && !driving) m_sinceExit = 0.0f;
    m_wasDriving = driving;
    m_sinceExit += dt;
    // The counter starts at a huge value, so the door stays shut before the first exit unless she
    // is getting in.
    const bool open = interaction->entering() || (!driving && m_sinceExit < OpenAfterExit);
    const float target = open ? Angle : 0.0f;
    const float step = Speed * dt;
    // Moves at most one step and stops exactly on the target: at 260 degrees a second a 0.02 s
    // frame turns 5.2 degrees, and the full 65 take 0.25 s.
    m_angle = m_angle < target ? std::min(target, m_angle + step) : std::max(target, m_angle - step);
    // The left door's back edge swings out to the car's left (-X): a turn about +Y towards it.
    const float outwards = Door.find("_R") != std::string::npos ? -1.0f : 1.0f;
    renderer->setNodeTurn(Door, glm::angleAxis(glm::radians(outwards * m_angle), glm::vec3(0, 1, 0)));
}

VELMORRA_REGISTER(CarDoorSwing) {
    type.field("Interaction", &CarDoorSwing::Interaction);
    type.field("Door", &CarDoorSwing::Door);
    type.field("Angle", &CarDoorSwing::Angle);
    type.field("Speed", &CarDoorSwing::Speed);
    type.field("OpenAfterExit", &CarDoorSwing::OpenAfterExit);
}

}  // namespace game
