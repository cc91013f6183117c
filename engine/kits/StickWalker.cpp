#include "engine/kits/StickWalker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

namespace {

// Two names compared in place with a few word loads: they are a few
// characters long and compared three times a frame for every walker, where a
// call into memcmp, or a loop over bytes, showed in profiles (a hash lookup
// every frame was the cost before the ids).
template <class Word>
inline Word load(const char* p) {
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

inline bool sameName(std::string_view a, const std::string& b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    if (n >= 8) {
        // Whole words, then the last word again, overlapping what was compared.
        for (std::size_t i = 0; i + 8 < n; i += 8)
            if (load<std::uint64_t>(p + i) != load<std::uint64_t>(q + i)) return false;
        return load<std::uint64_t>(p + n - 8) == load<std::uint64_t>(q + n - 8);
    }
    if (n >= 4)
        return load<std::uint32_t>(p) == load<std::uint32_t>(q) &&
               load<std::uint32_t>(p + n - 4) == load<std::uint32_t>(q + n - 4);
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return false;
    return true;
}

}  // namespace

void StickWalker::resolveInput() {
    Input& in = world().input();
    // Each id keeps the name it was resolved from: a renamed field is resolved again.
    if (!m_horizontal.valid() || !sameName(m_horizontal.name(), HorizontalAxis))
        m_horizontal = in.axisId(HorizontalAxis);
    if (!m_vertical.valid() || !sameName(m_vertical.name(), VerticalAxis)) m_vertical = in.axisId(VerticalAxis);
    if (!m_sprint.valid() || !sameName(m_sprint.name(), SprintButton)) m_sprint = in.buttonId(SprintButton);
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

glm::vec3 StickWalker::viewForward() const {
    const Transform* view = nullptr;
    if (View) view = &View->transform();
    else if (Camera* camera = views().activeCamera()) view = &camera->object().transform();
    const glm::quat rotation = view ? view->rotation() : object().transform().rotation();
    if (rotation == m_viewRotation) return m_viewForward;
    glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
    forward.y = 0.0f;
    const float length = glm::length(forward);
    // One square root for the test and the normalising (what glm::normalize would work out again).
    m_viewRotation = rotation;
    m_viewForward = length < 1e-4f ? glm::vec3(0, 0, 1) : forward * (1.0f / length);
    return m_viewForward;
}

glm::vec3 StickWalker::directionFor(glm::vec2 stick) const {
    const float length2 = glm::dot(stick, stick);
    if (length2 > 1.0f) stick /= std::sqrt(length2);
    if (length2 < 0.05f * 0.05f) return glm::vec3(0.0f);
    const glm::vec3 forward = viewForward();
    // Left-handed, +Y up: right is up × forward.
    const glm::vec3 right(forward.z, 0.0f, -forward.x);
    return right * stick.x + forward * stick.y;
}

glm::vec3 StickWalker::wantedDirection() const {
    const Input& in = world().input();
    // Before it starts (ids not yet resolved) the names are read directly.
    return directionFor(m_horizontal.valid() && m_vertical.valid() && m_horizontal.name() == HorizontalAxis &&
                                m_vertical.name() == VerticalAxis
                            ? glm::vec2(in.axis(m_horizontal), in.axis(m_vertical))
                            : glm::vec2(in.axis(HorizontalAxis), in.axis(VerticalAxis)));
}

bool StickWalker::settled(const Transform& self, const glm::vec3& wanted, float step) const {
    // A root's new rotation depends on nothing but its old one, the walking
    // direction and the step; when those are what they were when the turn last
    // left her as she was, it would leave her as she is again.
    return m_settled && self.parent() == nullptr && self.localRotation() == m_settledRotation &&
           wanted == m_settledWanted && step == m_settledStep;
}

void StickWalker::turnTowards(Transform& self, const glm::vec3& wanted, float wantedLength, float step) {
    const bool root = self.parent() == nullptr;
    const glm::quat before = self.localRotation();
    const glm::quat rotation = self.rotation();
    // Within a turn step of the walking direction she faces it exactly: the
    // turn about +Y from +Z to d is the quaternion (1 + d.z, 0, d.x, 0)
    // normalised, with no angles worked out (the walk in a steady direction).
    // Her forward (+Z turned by the rotation) on the ground, x and z only.
    const glm::vec2 flatFacing(2.0f * (rotation.x * rotation.z + rotation.w * rotation.y),
                               1.0f - 2.0f * (rotation.x * rotation.x + rotation.y * rotation.y));
    const glm::vec2 towards = glm::vec2(wanted.x, wanted.z) / wantedLength;
    const float facingLength = glm::length(flatFacing);
    if (step != m_turnStep) {
        m_turnStep = step;
        m_cosTurnStep = step >= 180.0f ? -1.0f : std::cos(glm::radians(step));
    }
    if (facingLength > 1e-4f && glm::dot(flatFacing, towards) >= m_cosTurnStep * facingLength &&
        towards.y > -0.999f) {
        // setRotation normalises, so the quaternion goes in as it is.
        self.setRotation(glm::quat(1.0f + towards.y, 0.0f, towards.x, 0.0f));
    } else {
        // Yaw of +Z is 0; turning towards the walking direction at TurnSpeed.
        const float targetYaw = glm::degrees(std::atan2(wanted.x, wanted.z));
        const float currentYaw = glm::degrees(std::atan2(flatFacing.x, flatFacing.y));
        const float delta = std::clamp(std::remainder(targetYaw - currentYaw, 360.0f), -step, step);
        // A turn about +Y alone: what Transform::eulerToQuat({0, yaw, 0}) gives, without its other two axes.
        self.setRotation(glm::angleAxis(glm::radians(currentYaw + delta), glm::vec3(0.0f, 1.0f, 0.0f)));
    }
    m_settled = root && self.localRotation() == before;
    if (m_settled) {
        m_settledRotation = before;
        m_settledWanted = wanted;
        m_settledStep = step;
    }
}

void StickWalker::onUpdate() {
    World& w = world();
    const float dt = w.time().deltaTime();
    if (dt <= 0.0f) return;
    resolveInput();
    findParts();
    const Input& in = w.input();
    // The ids are current after resolveInput: no name compared again.
    const glm::vec2 stick(in.axis(m_horizontal), in.axis(m_vertical));
    const glm::vec3 wanted = directionFor(stick);
    // The stick held still under a still view asks for the same direction: its length is known.
    if (wanted != m_lastWanted) {
        m_lastWanted = wanted;
        m_lastWantedLength = glm::length(wanted);
    }
    const float wantedLength = m_lastWantedLength;
    const bool moving = wantedLength > 0.0f;
    const bool running = moving && in.button(m_sprint);
    const float fullSpeed = running ? RunSpeed : WalkSpeed;
    m_speed = moving ? wantedLength * fullSpeed : 0.0f;
    Transform& self = object().transform();  // inline, where Component::transform() is a call
    if (moving) {
        const float step = TurnSpeed * dt;
        if (!settled(self, wanted, step)) turnTowards(self, wanted, wantedLength, step);
    }

    // The stick's length scales the speed; the direction already has that length.
    glm::vec3 displacement = moving ? wanted * (fullSpeed * dt) : glm::vec3(0.0f);
    CharacterMover* mover = m_mover.get();
    if (mover && !mover->isDestroyed() && mover->enabled()) {
        m_fallSpeed = mover->isGrounded() ? 1.0f : m_fallSpeed + Gravity * dt;
        displacement.y -= m_fallSpeed * dt;
        mover->move(displacement);
    } else if (moving) {
        self.translate(displacement);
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
