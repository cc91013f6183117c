#pragma once
// The "Eating" button: hides the controls for the three seconds the bite takes.

#include "engine/core/Component.h"

namespace game {

class PlayerController : public engine::Component {
public:
    engine::ObjectRef GameManage;  // the object carrying the level controller

    void onUpdate() override;

private:
    bool m_warned = false;
};

}  // namespace game
