#pragma once
// Offers the get-in and get-out buttons of the gameplay scene, on the level
// controller's object beside CarInteraction. The get-in button shows while
// the player stands on foot within `EntryDistance` of the car with her
// controls up (not during an instruction box or a task); the get-out button
// shows while she drives and the car has slowed to `ExitSpeed` or less.
// A key and a controller button press whichever of the two is offered, as a
// tap on it would.
//
// With `Door` set (a point of the car at the driver's door), the get-in
// button stands beside that door on screen, so it reads as the car's: at the
// door's place in the view, moved sideways off her figure and up off any
// shown element of `KeepClearOf`, and kept on screen. When the door is
// behind the camera it stands beside her the same way; with no camera or no
// door it stays where the scene put it.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/UiLayout.h"

namespace engine {
class RectTransform;
}

namespace game {

class GameManager;

class CarDoorButtons : public engine::Component {
public:
    engine::Ref<GameManager> GM;  // unset: the scene's level controller
    float EntryDistance = 4.0f;   // metres from the car's centre, on the ground plane
    float ExitSpeed = 4.0f;       // metres per second
    std::string Key = "F";
    std::string PadButton = "PadY";
    engine::ObjectRef Door;                               // unset: the button stays where the scene put it
    std::vector<engine::Ref<engine::RectTransform>> KeepClearOf;  // the other buttons it must not cover
    float Gap = 24.0f;                                    // canvas units between the button and what it avoids

    void onUpdate() override;
    void onLateUpdate() override;

    // Where the get-in button's centre should stand for a door seen at `door`, her figure
    // covering `her` and the other elements `clear`, on a canvas of `canvas` (all in the
    // same units, y up); `size` is the button's.
    using Box = engine::LocalRect;
    static glm::vec2 besideDoor(glm::vec2 door, glm::vec2 size, const Box& her, const std::vector<Box>& clear,
                                const Box& canvas, float gap);

private:
    void placeBesideDoor();
    bool m_sceneKept = false;
    glm::vec2 m_scenePlace{0.0f};  // the button's anchored position as the scene wrote it
    std::vector<Box> m_clear;      // reused each frame
};

}  // namespace game
