#pragma once
// Gets a group of seated characters and one standing character up and off
// on their patrol routes, at start.

#include <vector>

#include "engine/core/Component.h"

namespace game {

class Move_AI : public engine::Component {
public:
    std::vector<engine::ObjectRef> Sitting_Ai;
    engine::ObjectRef Standing_Ai;

    void onStart() override;
    void Letsgo();
};

}  // namespace game
