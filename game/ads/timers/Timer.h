#pragma once
// A run of a fixed number of game seconds: update actions on every tick with
// the time passed so far, timed callbacks at points of the run, and a finish
// action once the time is up. A timer bound to an owner object ends quietly
// when the owner is destroyed. Timers are shared (std::shared_ptr) between
// the code that builds them and TimersManager, which ticks them.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "game/ads/timers/TimedCallback.h"

namespace game {

class Timer : public std::enable_shared_from_this<Timer> {
public:
    Timer() = default;
    Timer(float time, std::function<void()> finishAction) : onFinishAction(std::move(finishAction)), totalTime(time) {}

    // The chainable building operations.
    std::shared_ptr<Timer> SetOwner(engine::ObjectRef newOwner);
    std::shared_ptr<Timer> ChangeOnFinishAction(std::function<void()> onfinishAction);
    std::shared_ptr<Timer> AddOnUpdateAction(std::function<void(float)> onUpdateAction);
    std::shared_ptr<TimedCallback> AddCallback(std::shared_ptr<TimedCallback> callback);
    std::shared_ptr<Timer> AddCallback(float time, std::function<void()> action);

    float RemainingTime() const { return totalTime - passedTime; }
    bool IsFinished() const { return isFinished; }
    // Ends the timer without its finish action.
    void Stop() { isFinished = true; }
    // One step. An action that fails is not caught: its error reaches the
    // caller and the rest of this step is skipped (a failing finish action
    // still leaves the timer finished).
    void Tick(float deltaTime);
    // The same step with every update, callback and finish action run
    // through `guard`, which catches and reports their errors, so one failing
    // action costs neither the timer's other actions nor its finish on time.
    // The scheduler ticks this way, through the world's error boundary.
    using ActionGuard = std::function<void(const std::function<void()>& action)>;
    void Tick(float deltaTime, const ActionGuard& guard);

    std::function<void()> onFinishAction;
    std::vector<std::function<void(float)>> onUpdateActions;
    std::vector<std::shared_ptr<TimedCallback>> timedCallbacks;
    float totalTime = 0.0f;
    float passedTime = 0.0f;
    bool isFinished = false;
    bool ownerIsSet = false;
    engine::ObjectRef owner;

private:
    template <class Run>
    void step(float deltaTime, Run&& run);
};

}  // namespace game
