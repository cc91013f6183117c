#pragma once
// A pedal or steering button of the driving canvas: while a finger holds
// it, the player's car sees its control held. `Car` names the car's
// PlayerCarController; unset, it is the one on the active object tagged
// "PlayerCar". Hiding or disabling the button lets go of its control.

#include "engine/core/Handle.h"
#include "engine/kits/VehicleController.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class PlayerCarController;

class VehicleControlButton : public PointerHandler {
public:
    Ref<PlayerCarController> Car;
    VehicleControl Control = VehicleControl::Gas;

    void onPointerDown(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;
    void onDisable() override;

    bool held() const { return m_held; }
    PlayerCarController* car() const;

private:
    void set(bool down);
    bool m_held = false;
    Ref<PlayerCarController> m_pressedOn;  // where the press went, so the release goes there too
};

}  // namespace engine
