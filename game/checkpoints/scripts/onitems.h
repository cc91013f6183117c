#pragma once
// Switches an item on at start.

#include "engine/core/Component.h"

namespace game {

class onitems : public engine::Component {
public:
    engine::ObjectRef item;

    void onStart() override;
};

}  // namespace game
