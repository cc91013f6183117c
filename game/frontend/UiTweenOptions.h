#pragma once
// What the interface tween components share: their timing fields made into
// the tween facility's options. Interface tweens keep unscaled time, so they
// play while the game is paused.

#include "engine/kits/TweenSystem.h"

namespace game {

inline engine::TweenOptions uiTweenOptions(float delay, engine::Ease ease, bool pingPong = false) {
    engine::TweenOptions options;
    options.delay = delay;
    options.ease = ease;
    options.pingPong = pingPong;
    options.clock = engine::TweenClock::Unscaled;
    return options;
}

}  // namespace game
