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

void FollowCamera::onEnable() { Instance = this; }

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
    snap();
}

void FollowCamera::snap() {
    Object* target = Target.get();
    if (!target) return;
    const glm::vec3 base = target->transform().position();
    const glm::vec3 back = Transform::eulerToQuat({0.0f, Yaw, 0.0f}) * glm::vec3(0.0f, 0.0f, -Distance);
    const glm::vec3 look = base + glm::vec3(0.0f, TargetHeight, 0.0f);
    glm::vec3 place = base + back + glm::vec3(0.0f, Height, 0.0f);
    if (AvoidWalls) {
        const glm::vec3 ray = place - look;
        const float length = glm::length(ray);
        RaycastHit hit;
        if (length > 1e-3f && Physics::raycast(look, ray / length, length + WallMargin, &hit) && !hit.rigidbody) {
            // Never closer to her head than the margin itself, so the view never turns inside out.
            const float reach = std::max(hit.distance - WallMargin, std::min(WallMargin, length));
            if (reach < length) place = look + ray / length * reach;
        }
    }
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
