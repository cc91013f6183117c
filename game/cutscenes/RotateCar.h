#pragma once
// Spins an object about its own axes: x, y and z degrees every `speed` seconds.

#include "engine/core/Component.h"

namespace game {

class RotateCar : public engine::Component {
public:
    float speed = 4.0f;
    int x = 90;
    int y = 90;
    int z = 90;

    void onUpdate() override;

private:
    bool m_warnedSpeed = false;
};

}  // namespace game
