#pragma once
// The first time the player walks in: stores "spr", switches an item on and
// removes itself.

#include "engine/core/Component.h"

namespace game {

class ontriigeron : public engine::Component {
public:
    engine::ObjectRef item;

    void onTriggerEnter(const engine::Contact& other) override;
};

}  // namespace game
