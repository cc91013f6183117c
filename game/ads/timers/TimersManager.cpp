#include "game/ads/timers/TimersManager.h"

#include "engine/core/Object.h"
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
    // Backwards, so removing a finished timer keeps the indexes still to visit.
    // A timer added during the walk goes on the end and waits for the next frame.
    for (std::size_t i = timers.size(); i-- > 0;) {
        std::shared_ptr<Timer> timer = timers[i];
        // One timer's failing action must not cost the others their tick,
        // nor leave this one in the list once it has finished.
        world().guarded(this, "Timer.Tick", [&] { timer->Tick(deltaTime); });
        if (timer->IsFinished()) {
            auto it = std::find(timers.begin(), timers.end(), timer);
            if (it != timers.end()) timers.erase(it);
        }
    }
}

}  // namespace game

using game::TimersManager;
VELMORRA_REGISTER(TimersManager) {}
