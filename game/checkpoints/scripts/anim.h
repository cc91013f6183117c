#pragma once
// Half a second after start, the jail door's animator is switched on.

#include "engine/core/Component.h"

namespace game {

class anim : public engine::Component {
public:
    engine::ObjectRef jaildoor2;

    void onStart() override;

    void chlo();
};

}  // namespace game
