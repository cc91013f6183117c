#pragma once
// How walk-to and drive-to steer: through the named axes the on-screen stick
// writes (the default), through the keyboard's W A S D, or through a game
// controller's left stick, so a script can play a level with one device only:
//
//   steer-with keys|pad|stick
//
// holds for the rest of the script. Keys are pressed while the wanted push
// that way is past a third, as a player taps and holds them.

#include <string>

#include <glm/glm.hpp>

#include "app/Harness.h"

namespace app {

enum class Steering { Stick, Keys, Pad };

Steering steeringOf(engine::World& world);
// Pushes `move` (x right, y forward or gas, each -1..1) and `look` (the look
// axis, -1..1; keys have none) through the script's device.
void steer(CommandContext& c, glm::vec2 move, float look = 0.0f);
// Lets go of everything steer() may hold.
void letGoSteering(CommandContext& c);

}  // namespace app
