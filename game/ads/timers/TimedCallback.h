#pragma once
// A one-shot action at a point of a timer's run, shared between whoever made
// it (who may cancel it) and the timer that tries it on every tick.

#include <functional>

namespace game {

class TimedCallback {
public:
    TimedCallback(float dueTime, std::function<void()> callbackAction)
        : time(dueTime), action(std::move(callbackAction)) {}

    // Fires once the owning timer's passed time reaches `time`. The action's
    // own error is not caught here; the callback counts as fired all the same.
    void TryInvoke(float currentTime);
    // Cancels the callback: it is marked fired without running.
    void DontFire() { isFired = true; }

    float time;
    std::function<void()> action;
    bool isFired = false;
};

}  // namespace game
