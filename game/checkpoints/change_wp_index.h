#pragma once
// A waypoint switch on the running suspect's route: each time he (tag
// "theif") passes, he is given his next waypoint, round to the first after
// the last. It rearms 2 s after anything passes.

#include "engine/core/Component.h"

namespace game {

class change_wp_index : public engine::Component {
public:
    void onTriggerEnter(const engine::Contact& other) override;

    void Activate();
};

}  // namespace game
