#pragma once
// Slides an object steadily along its own axes; moving forward it can keep
// facing another object (the football rolling towards a child).

#include "engine/core/Component.h"

namespace game {

class TranslaeObject : public engine::Component {
public:
    bool forward = false;
    bool backward = false;
    bool left = false;
    bool right = false;
    float speed = 0.0f;
    engine::ObjectRef LookAtObject;

    void onUpdate() override;
};

}  // namespace game
