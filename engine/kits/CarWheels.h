#pragma once
// Turns a car model's wheels as the car moves: on the object of a car's
// ModelRenderer (the car's "Body"), with the car's VehicleBody and Rigidbody on
// it or above it. Every wheel node ("wheel_FL", "wheel_FR", "wheel_RL",
// "wheel_RR", and a bus's "wheel_R2L"/"wheel_R2R") rolls about the car's
// axle by the distance driven over `WheelRadius`; the front wheels also turn
// with the VehicleBody's steering. A model without such nodes is left alone.
//
//   {"type": "CarWheels", "WheelRadius": 0.34}

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class CarWheels : public Component {
public:
    float WheelRadius = 0.34f;  // the model's wheels, metres

    void onEnable() override;
    void onLateUpdate() override;

    // How far the wheels have rolled, radians (forwards positive).
    float rolled() const { return m_roll; }

private:
    float m_roll = 0.0f;
    std::vector<std::string> m_front, m_rear;
    bool m_found = false;
};

}  // namespace engine
