#pragma once
// Sets a door moving at start and stops it 5 s later.

#include "engine/core/Component.h"

namespace game {

class onbool : public engine::Component {
public:
    engine::ObjectRef Door;

    void onStart() override;

    void stop();
};

}  // namespace game
