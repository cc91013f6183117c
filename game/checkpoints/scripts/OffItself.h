#pragma once
// Switches its own object off a while after start.

#include "engine/core/Component.h"

namespace game {

class OffItself : public engine::Component {
public:
    float time = 0.0f;

    void onStart() override;

private:
    engine::Routine switchOff();
};

}  // namespace game
