/*
 * Enrols the camera with its world's Scene3DSystem while enabled and builds the matrices that take
 * world points to pixels. Which camera is active is asked of that system on every call, not stored
 * here. The maths is left-handed, with clip depth from -1 to 1.
 */
#include "engine/scene3d/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/scene3d/Scene3DSystem.h"

namespace engine {

namespace {
std::uint64_t g_enableSerial = 0;
}

void Camera::onEnable() {
    // Numbered before add(), so the system sees the new serial; the first enable gets 1.
    m_enableSerial = ++g_enableSerial;
    scene3d(world()).add(*this);
}

void Camera::onDisable() { scene3d(world()).remove(*this); }

Camera* Camera::active(World& world) { return scene3d(world).activeCamera(); }

bool Camera::isActive() const { return scene3d(world()).activeCamera() == this; }

glm::mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    return glm::lookAtLH(t.position(), t.position() + t.forward(), t.up());
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    // Keeps 0 < near < far, since equal planes would divide by zero: 1 and 1 become 1 and 1.001.
    const float nearClip = std::max(NearClip, 1e-4f);
    const float farClip = std::max(FarClip, nearClip * 1.001f);
    return glm::perspectiveLH_NO(glm::radians(FieldOfView), aspect > 0 ? aspect : 1.0f, nearClip, farClip);
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& point, glm::vec2 screenSize) const {
    const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
    const glm::vec4 clip = projectionMatrix(aspect) * viewMatrix() * glm::vec4(point, 1.0f);
    const float depth = glm::dot(point - transform().position(), transform().forward());
    // clip.w is the view depth, near zero level with the camera. Points behind it still get
    // pixels, with negative z.
    if (std::abs(clip.w) < 1e-6f) return {0, 0, depth};
    const glm::vec2 ndc(clip.x / clip.w, clip.y / clip.w);
    return {(ndc.x * 0.5f + 0.5f) * screenSize.x, (ndc.y * 0.5f + 0.5f) * screenSize.y, depth};
}

VELMORRA_REGISTER(Camera) {
    type.field("FieldOfView", &Camera::FieldOfView);
    type.field("NearClip", &Camera::NearClip);
    type.field("FarClip", &Camera::FarClip);
    type.field("Depth", &Camera::Depth);
    type.field("Background", &Camera::Background);
}

}  // namespace engine
