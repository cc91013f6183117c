#include "game/ads/timers/TimedCallback.h"

namespace game {

void TimedCallback::TryInvoke(float currentTime) {
    if (isFired || currentTime < time) return;
    // Marked before running, so an action that fails still never runs twice.
    isFired = true;
    if (action) action();
}

}  // namespace game
