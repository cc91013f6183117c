#pragma once
// Getting in and out of the police car, on the level controller's object.
// Getting in fades the screen and, a second later, hides the walking player,
// swaps the on-foot camera for the car's camera and the stick for the
// driving canvas, frees the car and points the minimap at it. Getting out is
// immediate: she is put down at a drop point, the car is frozen, its throttle
// and siren cut, and everything is switched back.
//
// The get-in and get-out buttons, the task checkpoints and the drive
// cutscenes all come through here, so this is also where a request that
// cannot be honoured (already in, already out, no car) is turned away
// without leaving her hidden.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

namespace game {

class GameManager;

class CarInteraction : public engine::Component {
public:
    engine::Ref<GameManager> GM;
    engine::ObjectRef StationDoor;                   // animator flag "Open"
    std::vector<engine::ObjectRef> PlayerDropPosition;  // where she is put when getting out, by index

    void onUpdate() override;

    // Get in, with a fade; the switch itself follows 1 s later.
    void CarEnter();
    // The switch to driving.
    void AfterFadeEnter();
    // Get out at drop point `val`, at once.
    void CarExit(int val);
    // The switch to walking at drop point `val`.
    void AfterFadeExit(int val);
    void StationDoorOpen();
    void StationDoorClose();
    void f_FadeImageOn();
    void f_FadeImageOff();

    // She sits in the car (from the switch to driving until the switch to walking).
    bool driving() const { return m_inCar; }
    // The fade of getting in is running.
    bool entering() const { return m_entering; }
    // The car she can use: the level controller's car while it exists and is active; null otherwise.
    engine::Object* usableCar() const;
    // Puts the on-foot player beside the car (drop point 0, or beside the car when there is none)
    // without switching anything else; used when a marker lets her out.
    void putPlayerBesideCar();

private:
    GameManager& controller() const;
    void placeAtDropPoint(int val);
    void setDoor(bool open);

    bool m_inCar = false;
    bool m_entering = false;
    // Where the car was on the last frame she drove it, so she can be put down there if it is destroyed under her.
    glm::vec3 m_lastCarPosition{0.0f};
    glm::quat m_lastCarRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace game
