#pragma once
// The driver's door of the car model swings open while she gets in (the fade
// of CarInteraction's getting in) and for a moment after she gets out, then
// shuts: on the object of the car's ModelRenderer, turning its node `Door`
// ("door_L", hinged at its front edge) by up to `Angle` degrees outwards at
// `Speed` degrees a second.
//
//   {"type": "CarDoorSwing", "Interaction": "@level:CarInteraction"}

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class CarInteraction;

class CarDoorSwing : public engine::Component {
public:
    engine::Ref<CarInteraction> Interaction;
    std::string Door = "door_L";
    float Angle = 65.0f;      // degrees, fully open
    float Speed = 260.0f;     // degrees a second
    float OpenAfterExit = 0.8f;  // seconds the door stays open once she is out

    void onUpdate() override;
    // How far the door stands open now, degrees.
    float opened() const { return m_angle; }

private:
    float m_angle = 0.0f;
    float m_sinceExit = 1e9f;
    bool m_wasDriving = false;
};

}  // namespace game
