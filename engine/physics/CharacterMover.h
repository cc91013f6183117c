#pragma once
// The character mover: an upright capsule that game code moves by a
// displacement. The move slides along solid colliders (walls, slopes, other
// movers, bodies), climbs steps up to `StepOffset` and slopes up to
// `SlopeLimit`, and reports what it touched. It is also a collider: triggers
// see it (it counts as a body for trigger events), rays hit it, other movers
// are stopped by it and dynamic bodies bounce off it (it does not push them
// out of its way: like a wall, it stops when it meets one). Disabled, it does
// not move and blocks nothing.

#include <cstdint>

#include "engine/physics/Collider.h"

namespace engine {

// What the last move touched.
enum class CollisionFlags : std::uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasFlag(CollisionFlags set, CollisionFlags flag) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0;
}

class CharacterMover : public Collider {
public:
    float Radius = 0.5f;
    float Height = 2.0f;        // end to end, at least twice the radius
    float SlopeLimit = 45.0f;   // degrees: steeper surfaces are walls
    float StepOffset = 0.3f;    // metres: ledges up to this height are climbed

    CharacterMover() { Centre = glm::vec3(0.0f, 1.0f, 0.0f); }

    // Moves by `displacement` (world units) at once and returns what the move touched.
    CollisionFlags move(const glm::vec3& displacement);
    // The last move touched the ground below.
    bool isGrounded() const { return hasFlag(m_flags, CollisionFlags::Below); }
    CollisionFlags collisionFlags() const { return m_flags; }
    // The last move's actual displacement over the frame time it was made in.
    glm::vec3 velocity() const { return m_velocity; }

    bool describeShape(const glm::vec3& lossyScale, ShapeDesc& out) const override;
    const char* shapeName() const override { return "character mover"; }
    bool isMover() const override { return true; }
    void onDisable() override;

private:
    CollisionFlags m_flags = CollisionFlags::None;
    glm::vec3 m_velocity{0.0f};
    bool m_warnedBadMove = false;
};

}  // namespace engine
