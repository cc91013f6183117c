/*
 * Builds and advances a timer. The building methods return the timer through shared_from_this, so
 * it must already be held by a shared_ptr. Both Tick forms use step and differ only in how an
 * action is run.
 */
#include "game/ads/timers/Timer.h"

#include "engine/core/Log.h"

namespace game {

std::shared_ptr<Timer> Timer::SetOwner(engine::ObjectRef newOwner) {
    // A null owner is refused because step would take it for a destroyed one and end the timer on
    // its next tick.
    if (!newOwner) {
        engine::Log::error("Setting a null owner is not allowed.");
        return shared_from_this();
    }
    owner = newOwner;
    ownerIsSet = true;
    return shared_from_this();
}

std::shared_ptr<Timer> Timer::ChangeOnFinishAction(std::function<void()> onfinishAction) {
    onFinishAction = std::move(onfinishAction);
    return shared_from_this();
}

std::shared_ptr<Timer> Timer::AddOnUpdateAction(std::function<void(float)> onUpdateAction) {
    onUpdateActions.push_back(std::move(onUpdateAction));
    return shared_from_this();
}

// Returns the callback instead of the timer, so the caller can keep it and cancel it with
// DontFire.
std::shared_ptr<TimedCallback> Timer::AddCallback(std::shared_ptr<TimedCallback> callback) {
    timedCallbacks.push_back(callback);
    return callback;
}

std::shared_ptr<Timer> Timer::AddCallback(float time, std::function<void()> action) {
    timedCallbacks.push_back(std::make_shared<TimedCallback>(time, std::move(action)));
    return shared_from_this();
}

template <class Run>
void Timer::step(float deltaTime, Run&& run) {
    if (isFinished) {
        engine::Log::warning("Timer already finished, It shouldn't be ticked again");
        return;
    }
    // An owner that was set and is gone ends the timer quietly.
    if (ownerIsSet && !owner) {
        isFinished = true;
        return;
    }
    passedTime += deltaTime;
    // Every action in this step gets the same time, which may overshoot: with a total of 1.0 and
    // ticks of 0.4, the third passes 1.2 and finishes.
    const float passed = passedTime;
    // Actions must not add to this timer's lists while they are being walked, since growing a
    // vector invalidates the loop.
    for (const auto& update : onUpdateActions)
        if (update) run([&] { update(passed); });
    for (const auto& callback : timedCallbacks)
        if (callback) run([&] { callback->TryInvoke(passed); });
    if (totalTime <= passedTime) {
        // Finished before the action runs: a failing finish still ends the timer, and runs once.
        isFinished = true;
        if (onFinishAction) run([&] { onFinishAction(); });
    }
}

void Timer::Tick(float deltaTime) {
    step(deltaTime, [](auto&& action) { action(); });
}

void Timer::Tick(float deltaTime, const ActionGuard& guard) {
    step(deltaTime, [&](auto&& action) { guard(action); });
}

}  // namespace game
