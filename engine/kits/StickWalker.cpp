#include "engine/kits/StickWalker.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterMover.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Scene3DSystem.h"

namespace engine {

void StickWalker::resolveInput() {
    Input& in = world().input();
    // A string compare of equal short names is a few nanoseconds; a hash lookup every frame was the cost.
    if (!m_horizontal.valid() || m_horizontalName != HorizontalAxis) {
        m_horizontalName = HorizontalAxis;
        m_horizontal = in.axisId(HorizontalAxis);
    }
    if (!m_vertical.valid() || m_verticalName != VerticalAxis) {
        m_verticalName = VerticalAxis;
        m_vertical = in.axisId(VerticalAxis);
    }
    if (!m_sprint.valid() || m_sprintName != SprintButton) {
        m_sprintName = SprintButton;
        m_sprint = in.buttonId(SprintButton);
    }
}

void StickWalker::findParts() {
    const std::uint64_t epoch = world().structureEpoch();
    if (epoch == m_partsEpoch) return;
    m_partsEpoch = epoch;
    m_mover = getComponent<CharacterMover>();
    Animator* animator = object().getComponentInChildren<Animator>();
    if (animator != m_animator.get()) m_told = false;
    m_animator = animator;
    m_animatorWalks = animator && animator->hasParameter("walk");
    m_animatorRuns = animator && animator->hasParameter("run");
}

void StickWalker::onStart() {
    resolveInput();
    findParts();
}

Scene3DSystem& StickWalker::views() const {
    // The world's systems live as long as it does: looked up once, not by a cast per frame.
    if (!m_scene3d) m_scene3d = &scene3d(world());
    return *m_scene3d;
}

glm::vec3 StickWalker::wantedDirection() const {
    const Input& in = world().input();
    // Before it starts (ids not yet resolved) the names are read directly.
    glm::vec2 stick = m_horizontal.valid() && m_horizontalName == HorizontalAxis && m_verticalName == VerticalAxis
                          ? glm::vec2(in.axis(m_horizontal), in.axis(m_vertical))
                          : glm::vec2(in.axis(HorizontalAxis), in.axis(VerticalAxis));
    const float length2 = glm::dot(stick, stick);
    if (length2 > 1.0f) stick /= std::sqrt(length2);
    if (length2 < 0.05f * 0.05f) return glm::vec3(0.0f);
    const Transform* view = nullptr;
    if (View) view = &View->transform();
    else if (Camera* camera = views().activeCamera()) view = &camera->transform();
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
    resolveInput();
    findParts();
    const glm::vec3 wanted = wantedDirection();
    const float wantedLength = glm::length(wanted);
    const bool moving = wantedLength > 0.0f;
    const bool running = moving && world().input().button(m_sprint);
    m_speed = moving ? wantedLength * (running ? RunSpeed : WalkSpeed) : 0.0f;

    if (moving) {
        const glm::vec3 facing = transform().forward();
        const float step = TurnSpeed * dt;
        // Within a turn step of the walking direction she faces it exactly: the
        // turn about +Y from +Z to d is the quaternion (1 + d.z, 0, d.x, 0)
        // normalised, with no angles worked out (the walk in a steady direction).
        const glm::vec2 flatFacing(facing.x, facing.z);
        const glm::vec2 towards = glm::vec2(wanted.x, wanted.z) / wantedLength;
        const float facingLength = glm::length(flatFacing);
        if (step != m_turnStep) {
            m_turnStep = step;
            m_cosTurnStep = step >= 180.0f ? -1.0f : std::cos(glm::radians(step));
        }
        if (facingLength > 1e-4f && glm::dot(flatFacing / facingLength, towards) >= m_cosTurnStep && towards.y > -0.999f) {
            transform().setRotation(glm::normalize(glm::quat(1.0f + towards.y, 0.0f, towards.x, 0.0f)));
        } else {
            // Yaw of +Z is 0; turning towards the walking direction at TurnSpeed.
            const float targetYaw = glm::degrees(std::atan2(wanted.x, wanted.z));
            const float currentYaw = glm::degrees(std::atan2(facing.x, facing.z));
            const float delta = std::clamp(std::remainder(targetYaw - currentYaw, 360.0f), -step, step);
            // A turn about +Y alone: what Transform::eulerToQuat({0, yaw, 0}) gives, without its other two axes.
            transform().setRotation(glm::angleAxis(glm::radians(currentYaw + delta), glm::vec3(0.0f, 1.0f, 0.0f)));
        }
    }

    glm::vec3 displacement = moving ? wanted * (m_speed / std::max(wantedLength, 1e-4f)) * dt : glm::vec3(0.0f);
    CharacterMover* mover = m_mover.get();
    if (mover && !mover->isDestroyed() && mover->enabled()) {
        m_fallSpeed = mover->isGrounded() ? 1.0f : m_fallSpeed + Gravity * dt;
        displacement.y -= m_fallSpeed * dt;
        mover->move(displacement);
    } else if (moving) {
        transform().translate(displacement);
    }

    if (Animator* animator = m_animator.get(); animator && (m_animatorWalks || m_animatorRuns)) {
        const bool walk = moving && !running;
        if (!m_told || walk != m_toldWalk || running != m_toldRun) {
            if (m_animatorWalks) animator->setBool("walk", walk);
            if (m_animatorRuns) animator->setBool("run", running);
            m_toldWalk = walk;
            m_toldRun = running;
            m_told = true;
        }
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
