#pragma once
// On the player's car: what happens when it drives into a glowing
// destination marker. A final destination ("Parti1") stops the car, lets the
// player out and ends the level, with the marker left standing; an
// intermediate one ("Parti2") stops the car, lets her out with her stick,
// lights the next marker and removes itself. Cameras and the driving canvas
// are left as they are.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class GameManager;

class Carrigger : public engine::Component {
public:
    engine::Ref<GameManager> GM;
    engine::ObjectRef NextParticle;  // may be unset

    void onTriggerEnter(const engine::Contact& other) override;

private:
    GameManager& controller() const;
    void stopCar() const;
    void letPlayerOut(GameManager& gm) const;
};

}  // namespace game
