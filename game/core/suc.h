#pragma once
// Completes the level the first time its object becomes active.

#include "engine/core/Component.h"

namespace game {

class suc : public engine::Component {
public:
    void onStart() override;
};

}  // namespace game
