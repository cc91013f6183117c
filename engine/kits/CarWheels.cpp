/*
 * Spins and steers the wheel nodes of a car model from the motion of its physics body. The first
 * late update with a renderer sorts the wheel names found in the model into front and rear lists,
 * and later updates reuse them. One roll angle is shared by both lists, while the steering turn
 * goes to the front one alone.
 */
#include "engine/kits/CarWheels.h"

#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/models/Model.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleBody.h"
#include "engine/scene3d/ModelRenderer.h"

namespace engine {

namespace {

// Starts at the object itself and climbs through its parents, so the nearest component wins.
template <class T>
T* above(Transform& t) {
    for (Transform* at = &t; at; at = at->parent())
        if (T* c = at->object().getComponent<T>()) return c;
    return nullptr;
}

}  // namespace

// The lists are emptied along with the flag, or the next search would add the same names twice.
// The roll angle is kept.
void CarWheels::onEnable() {
    m_found = false;
    m_front.clear();
    m_rear.clear();
}

void CarWheels::onLateUpdate() {
    auto* renderer = object().getComponent<ModelRenderer>();
    if (!renderer) return;
    if (!m_found) {
        m_found = true;
        auto model = renderer->model();
        if (!model) return;
        for (const char* name : {"wheel_FL", "wheel_FR"})
            if (model->findNode(name) >= 0) m_front.push_back(name);
        for (const char* name : {"wheel_RL", "wheel_RR", "wheel_R2L", "wheel_R2R"})
            if (model->findNode(name) >= 0) m_rear.push_back(name);
    }
    if (m_front.empty() && m_rear.empty()) return;
    Rigidbody* body = above<Rigidbody>(transform());
    VehicleBody* vehicle = above<VehicleBody>(transform());
    const float dt = world().time().deltaTime();
    if (body && WheelRadius > 0.0f && std::isfinite(dt)) {
        const float speed = glm::dot(body->velocity(), body->transform().forward());
        // At 10 m/s, a dt of 0.02 and a radius of 0.34 add about 0.59 radians. Wrapping at a full
        // turn keeps the float precise on long drives, and a non-finite speed is skipped because
        // it would stay in the sum for good.
        if (std::isfinite(speed)) m_roll = std::fmod(m_roll + speed * dt / WheelRadius, 2.0f * glm::pi<float>());
    }
    // Rolling is about the axle (+X: the tops of the wheels go forwards); steering about +Y, positive to the right.
    const glm::quat roll = glm::angleAxis(m_roll, glm::vec3(1, 0, 0));
    const glm::quat steer = glm::angleAxis(vehicle ? vehicle->steering() : 0.0f, glm::vec3(0, 1, 0));
    // The roll applies first and the steering second, so the axle itself turns with the steering.
    for (const std::string& n : m_front) renderer->setNodeTurn(n, steer * roll);
    for (const std::string& n : m_rear) renderer->setNodeTurn(n, roll);
}

VELMORRA_REGISTER(CarWheels) { type.field("WheelRadius", &CarWheels::WheelRadius); }

}  // namespace engine
