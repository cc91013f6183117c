#pragma once
// The fridge stands open while the player stands in front of it.

#include "engine/core/Component.h"

namespace game {

class Fridge : public engine::Component {
public:
    engine::ObjectRef FridgeObj;

    void onTriggerStay(const engine::Contact& other) override;
    void onTriggerExit(const engine::Contact& other) override;
};

}  // namespace game
