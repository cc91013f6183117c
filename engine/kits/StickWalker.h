#pragma once
// A small walking controller for scenes built from engine parts alone (the
// playground, fixture scenes): the stick axes move the object relative to
// the view, so pushing forward walks away from the camera; holding the
// sprint button runs. It turns to face where it walks, moves through its
// CharacterMover when it has one (sliding along walls, falling with
// gravity), and tells an animator below it "walk" or "run" when it has
// those parameters. The game's own player controller does far more; this is
// the least that makes a scene walkable.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {

class StickWalker : public Component {
public:
    float WalkSpeed = 3.0f;     // units per second at full stick
    float RunSpeed = 6.5f;      // with the sprint button held
    float TurnSpeed = 540.0f;   // degrees per second towards the walking direction
    float Gravity = 20.0f;      // downward acceleration while not grounded (with a mover)
    std::string HorizontalAxis = "Horizontal";
    std::string VerticalAxis = "Vertical";
    std::string SprintButton = "Sprint";
    ObjectRef View;             // whose facing is "forward"; unset: the camera drawing the world

    void onUpdate() override;

    // The world-space direction (flat, length up to 1) the stick asks for now.
    glm::vec3 wantedDirection() const;
    float lastSpeed() const { return m_speed; }

private:
    float m_fallSpeed = 0.0f;
    float m_speed = 0.0f;
};

}  // namespace engine
