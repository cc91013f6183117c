#pragma once
// On a death body: its death clip plays slowly, and the body goes after `destroytime`.

#include "engine/core/Component.h"

namespace game {

class DeathAnimSpeed : public engine::Component {
public:
    float destroytime = 0.0f;

    void onEnable() override;
};

}  // namespace game
