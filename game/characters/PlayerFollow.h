#pragma once
// A prisoner who follows the player, walking or running, and stops within
// MinDist of her. Its reach grows until it covers any distance.

#include "engine/core/Component.h"

namespace game {

class PlayerFollow : public engine::Component {
public:
    engine::ObjectRef Player;
    engine::ObjectRef mainModel;
    int MoveSpeed = 1;
    int MinDist = 2;
    float DetectDistance = 0.0f;
    bool walkbool = false;

    void onUpdate() override;

private:
    bool m_rested = false;
};

}  // namespace game
