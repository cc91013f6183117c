#pragma once
// The common completion entry of every level, on the level controller's
// object; copies standing in levels are parking markers that end the level
// when the player reaches them.

#include "engine/core/Component.h"

namespace game {

class GameManager;

class TriggerScript : public engine::Component {
public:
    void onStart() override;
    void onTriggerEnter(const engine::Contact& other) override;

    // Success camera at once; the level-end step after 2 s, the success box after 4 s, the on-foot camera after 5 s.
    void StayinParking();

private:
    engine::Ref<GameManager> GM;
    bool entered = false;  // the completion entry runs once per level
};

}  // namespace game
