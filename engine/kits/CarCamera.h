#pragma once
// The car's camera: it trails the car, `Distance` behind along the car's
// heading and `Height` above it, swinging round smoothly in corners, and
// looks at a point `LookHeight` above the car. With no `Target` it follows
// the first active object tagged "PlayerCar", so it keeps up when a level
// swaps one car for another. The first frame with a target, and any frame the
// target jumped far, it cuts straight to its place.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {

class CarCamera : public Component {
public:
    ObjectRef Target;
    float Distance = 6.5f;
    float Height = 2.6f;
    float LookHeight = 1.0f;
    float FollowRate = 6.0f;  // per second: how quickly it closes on its place
    float TurnRate = 3.0f;    // per second: how quickly it swings round behind the car

    void onEnable() override;
    void onLateUpdate() override;

    // The car it follows this frame, or null.
    Object* followed() const;
    // Puts the camera at its place behind the car at once.
    void snap();

private:
    ObjectRef m_last;
    float m_yaw = 0.0f;  // radians: the heading it trails along
    bool m_placed = false;
};

}  // namespace engine
