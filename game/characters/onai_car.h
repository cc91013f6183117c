#pragma once
// Switches on the waiting onAi of a car at start.

#include "engine/core/Component.h"

namespace game {

class onai_car : public engine::Component {
public:
    engine::ObjectRef car;

    void onStart() override;
};

}  // namespace game
