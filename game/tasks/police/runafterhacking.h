#pragma once
// Turns the typing hacker into a running suspect the moment this object
// becomes active: he leaves his keyboard, stops patrolling, starts running
// and shows on the minimap.

#include "engine/core/Component.h"

namespace game {

class runafterhacking : public engine::Component {
public:
    engine::ObjectRef Hacker;

    void onStart() override;
};

}  // namespace game
