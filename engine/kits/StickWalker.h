#pragma once
// A small walking controller for scenes built from engine parts alone (the
// playground, fixture scenes): the stick axes move the object relative to
// the view, so pushing forward walks away from the camera; holding the
// sprint button runs. It turns to face where it walks, moves through its
// CharacterMover when it has one (sliding along walls, falling with
// gravity), and tells an animator below it "walk" or "run" when it has
// those parameters. The game's own player controller does far more; this is
// the least that makes a scene walkable.
//
// It runs every frame on every walker, so it looks nothing up by name then:
// the axis and button names are resolved to input ids when it starts (or when
// a name field changes), and its mover and animator are found once and kept
// until the world's objects or components change.

#include <cstdint>
#include <limits>
#include <string>

#include <glm/glm.hpp>
#include <glm/ext/quaternion_float.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/input/Input.h"

namespace engine {

class Animator;
class CharacterMover;
class Scene3DSystem;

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

    void onStart() override;
    void onUpdate() override;

    // The world-space direction (flat, length up to 1) the stick asks for now.
    glm::vec3 wantedDirection() const;
    float lastSpeed() const { return m_speed; }

private:
    void resolveInput();
    void findParts();
    // The view's forward on the ground, normalised.
    glm::vec3 viewForward() const;
    // The walking direction for a stick position.
    glm::vec3 directionFor(glm::vec2 stick) const;
    // Turns her towards `wanted` by at most `step` degrees.
    void turnTowards(Transform& self, const glm::vec3& wanted, float wantedLength, float step);
    // That turn would leave her as she is (checked inline: the steady walk's frame).
    bool settled(const Transform& self, const glm::vec3& wanted, float step) const;
    Scene3DSystem& views() const;

    // Everything below is read every frame for every walker, so it is kept
    // together and small: the frame is bound by how much memory it touches.
    // The ids, which also keep the names they were resolved from.
    InputAxisId m_horizontal, m_vertical;
    InputButtonId m_sprint;
    mutable Scene3DSystem* m_scene3d = nullptr;
    // What it found on its object and below, and the world's structure epoch then.
    std::uint64_t m_partsEpoch = ~std::uint64_t(0);
    Ref<CharacterMover> m_mover;
    Ref<Animator> m_animator;
    float m_fallSpeed = 0.0f;
    float m_speed = 0.0f;
    float m_turnStep = -1.0f, m_cosTurnStep = 1.0f;  // the last frame's turn step and its cosine
    // Results kept while what they were worked out from stays the same to the bit.
    // The view's rotation and the flat forward from it (NaN: nothing yet, equal to nothing).
    mutable glm::quat m_viewRotation{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 m_viewForward{0.0f, 0.0f, 1.0f};
    // The last walking direction and its length.
    glm::vec3 m_lastWanted{0.0f};
    float m_lastWantedLength = 0.0f;
    // A turn that left her rotation as it was, and what it was given: she faces where she walks.
    glm::quat m_settledRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_settledWanted{0.0f};
    float m_settledStep = 0.0f;
    bool m_settled = false;
    bool m_animatorWalks = false, m_animatorRuns = false;
    // The animator's parameters as last set, so each is only set when it changes.
    bool m_toldWalk = false, m_toldRun = false, m_told = false;
};

}  // namespace engine
