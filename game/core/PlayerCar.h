#pragma once
// What the game asks of the player's car beyond its rigid body: the vehicle
// kit's controller, forced to full or no throttle, or switched off.

namespace engine {
class Object;
}

namespace game {

// Forces the car controller's throttle input (0 holds the car, 1 frees it); nothing when the object has none.
void setCarThrottle(engine::Object& car, float throttle);
// Switches the car controller off; nothing when the object has none (a player on foot).
void disableCarController(engine::Object& car);

}  // namespace game
