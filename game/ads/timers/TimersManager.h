#pragma once
// The one scheduler of timers: made on first use on an object of its own,
// "~Timer", kept across scene loads; every frame it ticks each registered
// timer with the frame's game time and drops the finished ones.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "game/ads/timers/Timer.h"

namespace game {

class TimersManager : public engine::Component {
public:
    static std::shared_ptr<Timer> Add(std::shared_ptr<Timer> timer);
    static int TimersCount();

    std::shared_ptr<Timer> AddInternal(std::shared_ptr<Timer> timer);
    int TimersCountInternal() const { return static_cast<int>(timers.size()); }

    void onUpdate() override;

    std::vector<std::shared_ptr<Timer>> timers;
    static engine::Ref<TimersManager> instance;

private:
    static TimersManager& Instance();
};

}  // namespace game
