#pragma once
// The tweens one interface component started on its element, so that it can
// stop exactly those when it is switched off: other components may tween the
// same element, and cancelling everything on it would cut their animations.

#include <algorithm>
#include <vector>

#include "engine/kits/TweenSystem.h"

namespace game {

class OwnTweens {
public:
    // Remembers a tween this component started; finished ones are forgotten on the way.
    void add(engine::TweenSystem& tweens, engine::TweenId id) {
        std::erase_if(m_ids, [&](engine::TweenId old) { return !tweens.isRunning(old); });
        m_ids.push_back(id);
    }
    void cancelAll(engine::TweenSystem* tweens) {
        if (tweens)
            for (engine::TweenId id : m_ids) tweens->cancel(id);
        m_ids.clear();
    }

private:
    std::vector<engine::TweenId> m_ids;
};

}  // namespace game
