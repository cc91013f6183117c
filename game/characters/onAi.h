#pragma once
// An AI-driven car that sets off a while after it is switched on: its AI car
// controller, marker effect and minimap marker come on together.

#include "engine/core/Component.h"

namespace game {

class onAi : public engine::Component {
public:
    engine::ObjectRef Layerparticle;
    float startwait = 0.0f;

    void onStart() override;
    void Start_Patrol();
};

}  // namespace game
