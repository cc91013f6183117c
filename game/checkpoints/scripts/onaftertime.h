#pragma once
// Switches an object on a while after start.

#include "engine/core/Component.h"

namespace game {

class onaftertime : public engine::Component {
public:
    float time = 0.0f;
    engine::ObjectRef obj;

    void onStart() override;

    void on();
};

}  // namespace game
