#pragma once
// Pushes a physics body forward (world +Z) with a steady force every physics step.

#include "engine/core/Component.h"
#include "engine/physics/Rigidbody.h"

namespace game {

class move : public engine::Component {
public:
    engine::Ref<engine::Rigidbody> rb;
    float speed = 0.0f;

    void onStart() override;
    void onFixedUpdate() override;
};

}  // namespace game
