#pragma once
// A perspective camera. Of all cameras, the enabled one with the highest
// depth on an active object draws the world; when depths are equal, the one
// enabled last wins, so switching a cutscene camera's object on takes over
// from an equal-depth gameplay camera. Scene3DSystem::activeCamera() answers
// which one that is.

#include <glm/glm.hpp>

#include "engine/core/Colour.h"
#include "engine/core/Component.h"

namespace engine {

class Camera : public Component {
public:
    float FieldOfView = 60.0f;  // vertical, degrees
    float NearClip = 0.3f;
    float FarClip = 1000.0f;
    float Depth = 0.0f;
    Colour Background{0.19f, 0.3f, 0.47f, 1.0f};

    void onEnable() override;
    void onDisable() override;

    // The camera that draws the world of `world` (see the class comment); null when none does.
    static Camera* active(World& world);
    bool isActive() const;

    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix(float aspect) const;
    // A world point in screen pixels (origin bottom left) and, in z, its distance in front of the camera.
    glm::vec3 worldToScreenPoint(const glm::vec3& point, glm::vec2 screenSize) const;

    // Enable order, for the tie-break between equal depths.
    std::uint64_t enableSerial() const { return m_enableSerial; }

private:
    std::uint64_t m_enableSerial = 0;
};

}  // namespace engine
