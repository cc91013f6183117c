#include "game/ads/timers/TimersManager.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace game {

engine::Ref<TimersManager> TimersManager::instance;

TimersManager& TimersManager::Instance() {
    if (TimersManager* existing = instance.get()) return *existing;
    engine::World& world = *engine::World::current();
    engine::Object& holder = world.createObject("~Timer");
    auto& manager = holder.addComponent<TimersManager>();
    manager.timers.clear();
    world.keepAcrossLoads(holder);
    instance = &manager;
    return manager;
}

std::shared_ptr<Timer> TimersManager::Add(std::shared_ptr<Timer> timer) { return Instance().AddInternal(std::move(timer)); }

int TimersManager::TimersCount() {
    TimersManager* manager = instance.get();
    return manager ? manager->TimersCountInternal() : 0;
}

std::shared_ptr<Timer> TimersManager::AddInternal(std::shared_ptr<Timer> timer) {
    timers.push_back(timer);
    return timer;
}

void TimersManager::onUpdate() {
    const float deltaTime = world().time().deltaTime();
    // Each action runs behind the frame's error boundary: one timer's failing
    // action costs neither its own other actions, nor its finish on time, nor
    // the other timers their tick.
    const Timer::ActionGuard guard = [this](const std::function<void()>& action) {
        world().guarded(this, "Timer.Tick", action);
    };
    // Backwards, so removing a finished timer keeps the indexes still to visit.
    // A timer added during the walk goes on the end and waits for the next frame.
    for (std::size_t i = timers.size(); i-- > 0;) {
        if (i >= timers.size()) continue;  // an action emptied the list under us
        std::shared_ptr<Timer> timer = timers[i];
        if (!timer) {
            timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        timer->Tick(deltaTime, guard);
        if (!timer->IsFinished()) continue;
        if (i < timers.size() && timers[i] == timer) timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(i));
        else if (auto it = std::find(timers.begin(), timers.end(), timer); it != timers.end()) timers.erase(it);
    }
}

}  // namespace game

using game::TimersManager;
VELMORRA_REGISTER(TimersManager) {}
