#pragma once
// The marker the player is heading for: of the glowing checkpoint columns
// in the world (a playing "Marker" particle system on an active object),
// the one nearest to a point on the ground. The HUD's edge pointer and the
// minimap's goal icon both ask this, so they always agree. A marker that was
// reached stops glowing (or goes) and drops out at once.

#include <glm/glm.hpp>

namespace engine {
class Object;
class World;
}  // namespace engine

namespace game {

// The nearest glowing marker to `from` (measured on the ground, height
// ignored), or null when none glows.
engine::Object* nextMarker(engine::World& world, const glm::vec3& from);

}  // namespace game
