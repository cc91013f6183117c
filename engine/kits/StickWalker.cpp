#include "engine/kits/StickWalker.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterMover.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Scene3DSystem.h"

namespace engine {

glm::vec3 StickWalker::wantedDirection() const {
    Input& in = world().input();
    glm::vec2 stick(in.axis(HorizontalAxis), in.axis(VerticalAxis));
    if (glm::length(stick) > 1.0f) stick = glm::normalize(stick);
    if (glm::length(stick) < 0.05f) return glm::vec3(0.0f);
    const Transform* view = nullptr;
    if (View) view = &View->transform();
    else if (Camera* camera = scene3d(world()).activeCamera()) view = &camera->transform();
    glm::vec3 forward = view ? view->forward() : transform().forward();
    forward.y = 0.0f;
    if (glm::length(forward) < 1e-4f) forward = glm::vec3(0, 0, 1);
    forward = glm::normalize(forward);
    // Left-handed, +Y up: right is up × forward.
    const glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), forward);
    return right * stick.x + forward * stick.y;
}

void StickWalker::onUpdate() {
    const float dt = world().time().deltaTime();
    if (dt <= 0.0f) return;
    const glm::vec3 wanted = wantedDirection();
    const bool moving = glm::length(wanted) > 0.0f;
    const bool running = moving && world().input().button(SprintButton);
    m_speed = moving ? glm::length(wanted) * (running ? RunSpeed : WalkSpeed) : 0.0f;

    if (moving) {
        // Yaw of +Z is 0; turning towards the walking direction at TurnSpeed.
        const float targetYaw = glm::degrees(std::atan2(wanted.x, wanted.z));
        const glm::vec3 facing = transform().forward();
        const float currentYaw = glm::degrees(std::atan2(facing.x, facing.z));
        float delta = std::remainder(targetYaw - currentYaw, 360.0f);
        const float step = TurnSpeed * dt;
        delta = std::clamp(delta, -step, step);
        transform().setRotation(Transform::eulerToQuat({0.0f, currentYaw + delta, 0.0f}));
    }

    glm::vec3 displacement = wanted * (m_speed / std::max(glm::length(wanted), 1e-4f)) * dt;
    if (!moving) displacement = glm::vec3(0.0f);
    if (auto* mover = getComponent<CharacterMover>(); mover && mover->enabled()) {
        m_fallSpeed = mover->isGrounded() ? 1.0f : m_fallSpeed + Gravity * dt;
        displacement.y -= m_fallSpeed * dt;
        mover->move(displacement);
    } else {
        transform().translate(displacement);
    }

    if (auto* animator = object().getComponentInChildren<Animator>()) {
        if (animator->hasParameter("walk")) animator->setBool("walk", moving && !running);
        if (animator->hasParameter("run")) animator->setBool("run", running);
    }
}

VELMORRA_REGISTER(StickWalker) {
    type.field("WalkSpeed", &StickWalker::WalkSpeed);
    type.field("RunSpeed", &StickWalker::RunSpeed);
    type.field("TurnSpeed", &StickWalker::TurnSpeed);
    type.field("Gravity", &StickWalker::Gravity);
    type.field("HorizontalAxis", &StickWalker::HorizontalAxis);
    type.field("VerticalAxis", &StickWalker::VerticalAxis);
    type.field("SprintButton", &StickWalker::SprintButton);
    type.field("View", &StickWalker::View);
}

}  // namespace engine
