#pragma once
// Sets the prisoner following the player and brings on what comes next.

#include "engine/core/Component.h"

namespace game {

class OnFollowScript : public engine::Component {
public:
    engine::ObjectRef Prisoner;
    engine::ObjectRef Next;

    void onStart() override;
};

}  // namespace game
