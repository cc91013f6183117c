/*
 * Turns pointer presses into held controls on the player's car, releasing them on the same car
 * that took the press.
 */
#include "engine/kits/VehicleControlButton.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/kits/PlayerCarController.h"

namespace engine {

PlayerCarController* VehicleControlButton::car() const {
    // A set Car wins over the tag search. The first tagged object with a controller is taken, and
    // null means there is none.
    if (PlayerCarController* c = Car.get()) return c;
    for (Object* o : world().findAllWithTag("PlayerCar"))
        if (auto* c = o->getComponent<PlayerCarController>()) return c;
    return nullptr;
}

void VehicleControlButton::set(bool down) {
    if (down) {
        // Looked up once per press, so a change of player car meanwhile does not redirect the
        // release.
        m_pressedOn = Ref<PlayerCarController>(car());
        if (PlayerCarController* c = m_pressedOn.get()) c->press(Control, true);
    } else if (PlayerCarController* c = m_pressedOn.get()) {
        c->press(Control, false);
        m_pressedOn.reset();
    }
    m_held = down;
}

void VehicleControlButton::onPointerDown(const PointerEvent&) { set(true); }
void VehicleControlButton::onPointerUp(const PointerEvent&) { set(false); }

// A disabled button may get no pointer-up, which would leave the control held.
void VehicleControlButton::onDisable() {
    if (m_held) set(false);
}

}  // namespace engine

using engine::VehicleControlButton;

VELMORRA_REGISTER(VehicleControlButton) {
    type.field("Car", &VehicleControlButton::Car);
    type.field("Control", &VehicleControlButton::Control);
}
