#pragma once
// Offers the get-in and get-out buttons of the gameplay scene, on the level
// controller's object beside CarInteraction. The get-in button shows while
// the player stands on foot within `EntryDistance` of the car with her
// controls up (not during an instruction box or a task); the get-out button
// shows while she drives and the car has slowed to `ExitSpeed` or less.
// A key and a controller button press whichever of the two is offered, as a
// tap on it would.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class GameManager;

class CarDoorButtons : public engine::Component {
public:
    engine::Ref<GameManager> GM;  // unset: the scene's level controller
    float EntryDistance = 4.0f;   // metres from the car's centre, on the ground plane
    float ExitSpeed = 4.0f;       // metres per second
    std::string Key = "F";
    std::string PadButton = "PadY";

    void onUpdate() override;
};

}  // namespace game
