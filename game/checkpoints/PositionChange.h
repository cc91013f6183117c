#pragma once
// Moves the player to another place under a fade, from one room to another:
// a second after she walks in, while the screen is covered, she is put at the
// new place, the listed objects change and the camera may turn.

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace game {

class PositionChange : public engine::Component {
public:
    engine::ObjectRef NewPos;
    engine::ObjectRef Player;
    std::string FadetextStatment;
    std::vector<engine::ObjectRef> OnItems;
    std::vector<engine::ObjectRef> OffItems;
    bool camyaw = false;
    float camera_x_val = 0.0f;
    bool Run = false;

    void onTriggerEnter(const engine::Contact& other) override;

    void ShowFadetext();

private:
    engine::Routine move();
    bool m_moving = false;
};

}  // namespace game
