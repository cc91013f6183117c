#pragma once
// Swaps the character the player controls for another model during a level,
// behind a short fade, the first time its object is active. The old model
// is switched off or left standing in the world as a figure of its own;
// items are switched, the player and the follow camera may be moved, a
// patrolling character may get a new first waypoint, and the next
// checkpoint lights up.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class PlayerChanger : public engine::Component {
public:
    engine::ObjectRef CurruntPLayer;
    bool CurruntPLayer_need_to_on = false;
    engine::ObjectRef curplayer_pos_onstart;
    engine::ObjectRef nextPlayer;
    engine::ObjectRef NextCheckPoint;
    engine::ObjectRef PlayerPosition;  // may be unset
    bool ChangeCameraAngle = false;
    float Angle = 0.0f;
    std::vector<engine::ObjectRef> OnItems;
    std::vector<engine::ObjectRef> OffItems;
    bool patrolsetting = false;
    engine::ObjectRef Boy;
    engine::ObjectRef nextpoint;

    void onStart() override;

    void change();
    void ItemChange();
};

}  // namespace game
