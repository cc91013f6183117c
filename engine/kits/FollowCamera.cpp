#include "engine/kits/FollowCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

Ref<FollowCamera> FollowCamera::Instance;

namespace {
// Keeps the yaw small after many turns without changing what a scene or the game wrote.
float wrapDegrees(float degrees) { return std::abs(degrees) > 360.0f ? std::fmod(degrees, 360.0f) : degrees; }

float yawOf(const Transform& t) {
    const glm::vec3 f = t.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}
}  // namespace

void FollowCamera::onEnable() {
    Instance = this;
    // A camera coming back from a cut starts where the walls let it, not where it was pulled to before.
    m_pull = 0.0f;
}

void FollowCamera::onLateUpdate() {
    m_lastTurn = 0.0f;
    Object* target = Target.get();
    if (!target) return;
    // A paused game keeps its view; a drag on the look pad then changes nothing.
    if (world().time().timeScale() > 0.0f) {
        const Input& input = world().input();
        const float turn = input.axis("LookX") * LookSensitivity;
        const float rise = input.axis("LookY") * HeightSensitivity;
        if (turn != 0.0f) {
            Yaw = wrapDegrees(Yaw + turn);
            m_lastTurn = turn;
            if (TurnTarget) target->transform().setRotation(Transform::eulerToQuat({0.0f, Yaw, 0.0f}));
        }
        if (rise != 0.0f) Height = std::clamp(Height - rise, std::min(MinHeight, MaxHeight), MaxHeight);
    }
    place(world().time().deltaTime());
}

void FollowCamera::snap() { place(0.0f); }

float FollowCamera::clearReach(const glm::vec3& look, const glm::vec3& place) const {
    const glm::vec3 ray = place - look;
    const float length = glm::length(ray);
    if (length <= 1e-3f) return length;
    const glm::vec3 along = ray / length;
    // Level right across the line, and straight up: moved that way, the ends stay as far along a wall
    // that stands across the line as the camera's place itself, so such a wall stops all five rays alike.
    glm::vec3 right = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), along);
    right = glm::length(right) > 1e-4f ? glm::normalize(right) : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 up(0.0f, WallMargin, 0.0f);
    const glm::vec3 ends[] = {place, place + right * WallMargin, place - right * WallMargin, place + up, place - up};
    // Where a ray meets a wall, the camera may come as far along its own line, less the margin.
    float share = 1.0f;
    for (const glm::vec3& end : ends) {
        const glm::vec3 toEnd = end - look;
        const float span = glm::length(toEnd);
        RaycastHit hit;
        if (span > 1e-3f && Physics::raycast(look, toEnd / span, span + WallMargin, &hit) && !hit.rigidbody)
            share = std::min(share, hit.distance / span - WallMargin / length);
    }
    // Never closer to her head than the margin itself, so the view never turns inside out.
    return std::max(share * length, std::min(WallMargin, length));
}

void FollowCamera::place(float easeSeconds) {
    Object* target = Target.get();
    if (!target) return;
    const glm::vec3 base = target->transform().position();
    const glm::vec3 back = Transform::eulerToQuat({0.0f, Yaw, 0.0f}) * glm::vec3(0.0f, 0.0f, -Distance);
    const glm::vec3 look = base + glm::vec3(0.0f, TargetHeight, 0.0f);
    glm::vec3 place = base + back + glm::vec3(0.0f, Height, 0.0f);
    const float length = glm::length(place - look);
    float pull = 0.0f;
    if (AvoidWalls && length > 1e-3f) pull = std::max(length - clearReach(look, place), 0.0f);
    // In at once, so the near plane never cuts a wall; out no faster than ReturnSpeed.
    if (pull < m_pull && easeSeconds > 0.0f) pull = std::max(pull, m_pull - std::max(ReturnSpeed, 0.0f) * easeSeconds);
    m_pull = pull;
    if (pull > 0.0f) place = look + (place - look) * ((length - pull) / length);
    transform().setPosition(place);
    transform().lookAt(look);
}

void FollowCamera::alignWithTarget() {
    if (Object* target = Target.get()) Yaw = yawOf(target->transform());
}

VELMORRA_REGISTER(FollowCamera) {
    type.field("Target", &FollowCamera::Target);
    type.field("Yaw", &FollowCamera::Yaw);
    type.field("TargetHeight", &FollowCamera::TargetHeight);
    type.field("AvoidWalls", &FollowCamera::AvoidWalls);
    type.field("WallMargin", &FollowCamera::WallMargin);
    type.field("ReturnSpeed", &FollowCamera::ReturnSpeed);
    type.field("Height", &FollowCamera::Height);
    type.field("Distance", &FollowCamera::Distance);
    type.field("LookSensitivity", &FollowCamera::LookSensitivity);
    type.field("HeightSensitivity", &FollowCamera::HeightSensitivity);
    type.field("MinHeight", &FollowCamera::MinHeight);
    type.field("MaxHeight", &FollowCamera::MaxHeight);
    type.field("TurnTarget", &FollowCamera::TurnTarget);
    type.method("AlignWithTarget", &FollowCamera::alignWithTarget);
}

}  // namespace engine
