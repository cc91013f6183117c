#pragma once
// Removes its own object a few seconds after it is made.

#include "engine/core/Component.h"

namespace game {

class DestroyItSelf : public engine::Component {
public:
    float Time = 3.0f;

    void onCreate() override;
};

}  // namespace game
