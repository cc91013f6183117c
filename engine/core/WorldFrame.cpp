// The world's frame in its steps (docs/lifecycle.md), the delayed calls
// and the routines that run inside it.

#include "engine/core/World.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/settings/SettingsStore.h"

namespace engine {

namespace {

// Delayed calls due within this much of the current time fire now: frame
// times are sums of floating-point steps, and a call due "at 2 s" must fire
// on the frame whose clock reads 2 s.
constexpr double kTimeEpsilon = 1e-7;

}  // namespace

// ---------------------------------------------------------------------------
// The frame

template <class Hook>
void World::runList(std::vector<Component*>& list, const char* hookName, Hook hook) {
    // The lists only change at the start step and the destruction step, so
    // indexes stay valid while hooks enable, disable or destroy things.
    for (std::size_t i = 0, n = list.size(); i < n; ++i) {
        Component* c = list[i];
        // The flag is tested right before each hook, so a component that an earlier hook in the
        // same pass took out of the live state is skipped although its pointer is still in the
        // list.
        if (c->m_live) guarded(c, hookName, [&] { hook(c); });
    }
}

void World::step(double frameSeconds) {
    // A NaN, infinite or negative length becomes a frame of zero seconds: the frame count still
    // rises and the steps still run. A NaN added to the clocks would stay in them for good and
    // spoil every later comparison with a due time.
    if (!std::isfinite(frameSeconds) || frameSeconds < 0.0) frameSeconds = 0.0;

    // 1. Clock.
    ++m_time.m_frameCount;
    // With a time scale of 0 the game clock stands still, so no new fixed step falls due and
    // waiting calls come no nearer, while the unscaled delta and total keep moving.
    const double scaled = frameSeconds * m_time.m_timeScale;
    m_time.m_unscaledDeltaTime = static_cast<float>(frameSeconds);
    m_time.m_deltaTime = static_cast<float>(scaled);
    m_time.m_unscaledTime += frameSeconds;
    m_time.m_time += scaled;
    Log::setClock(m_time.m_frameCount, m_time.m_time);

    // 2. Input.
    m_input.beginFrame(m_time.m_frameCount);
    for (auto& source : m_inputSources) source->poll(m_input);

    // 3. Pending starts, then the frame lists take in what became live.
    runPendingStarts();
    mergeLiveLists();

    // 4. Fixed steps.
    runFixedSteps();

    // 5. Per-frame steps.
    runList(m_updateList, "onUpdate", [](Component* c) { c->onUpdate(); });

    // 6. Due delayed calls and routine steps.
    runScheduled();

    // 7. Animators, navigation agents and tweens.
    for (auto& system : m_systems) system->animate(*this, m_time.m_deltaTime, m_time.m_unscaledDeltaTime);

    // 8. After-update steps.
    runList(m_lateList, "onLateUpdate", [](Component* c) { c->onLateUpdate(); });

    // 9. Render.
    for (auto& system : m_systems) system->render(*this);

    // 10. End-of-frame routine steps.
    runEndOfFrame();

    // 11. Destruction.
    processDestruction();

    // 12. A requested scene load.
    applySceneLoad();

    // The store is given real time from the steady clock, so neither the time scale nor the frame
    // length passed in affects it.
    m_settings->tick(std::chrono::steady_clock::now());
}

// What is left over stays as the gap between the two clocks. If 0.05 s of game time has passed
// since the last fixed step, two steps of 0.02 s run and 0.01 s carries over to a later frame.
void World::runFixedSteps() {
    // Fixed steps follow game time: as many 0.02 s steps as fit since the last one.
    while (m_time.m_time - m_time.m_fixedTime + kTimeEpsilon >= Time::kFixedStep) {
        // The fixed clock moves first, so hooks already see the time at the end of their step.
        m_time.m_fixedTime += Time::kFixedStep;
        m_time.m_inFixedStep = true;
        runList(m_fixedList, "onFixedUpdate", [](Component* c) { c->onFixedUpdate(); });
        for (auto& system : m_systems) system->fixedStep(*this, Time::kFixedDeltaTime);
        m_time.m_inFixedStep = false;
    }
}

// ---------------------------------------------------------------------------
// Delayed calls

void World::push(ScheduledItem item) { m_schedule.push(item); }

void World::schedule(double due, std::uint64_t minimumFrame, ItemKind kind, std::uint32_t index,
                     std::uint32_t generation, const MethodInfo* method, const TypeInfo* declaredBy,
                     void (Component::*member)()) {
    ScheduledItem item;
    item.due = due;
    // The sequence number breaks ties between items with equal due times, so they fire in the
    // order they were scheduled. It also tells runScheduled which items were added during its own
    // pass.
    item.sequence = m_scheduleSequence++;
    item.minimumFrame = minimumFrame;
    item.index = index;
    item.generation = generation;
    item.kind = kind;
    item.cancelled = false;
    // The kind decides which union member may be read later. Routine steps and object destructions
    // use neither and store null pointers.
    if (kind == ItemKind::Member) item.member = member;
    else item.byName = {method, declaredBy};
    push(item);
}

void World::invoke(Component& component, std::string_view method, float delaySeconds) {
    const TypeInfo* declaredBy = nullptr;
    // The name is looked up now rather than when the call fires, so an unknown method is reported
    // at the call that asked for it.
    const MethodInfo* info = component.type().findMethod(method, &declaredBy);
    if (!info) {
        Log::error("invoke: " + component.typeName() + " on \"" + component.object().path() + "\" has no method \"" +
                   std::string(method) + "\"");
        return;
    }
    // runScheduled passes an empty argument, so a method that expects one is refused here.
    if (info->arg != ArgKind::None) {
        Log::error("invoke: " + component.typeName() + "." + info->name + " takes " + argKindName(info->arg) +
                   " and cannot be called by a delayed call");
        return;
    }
    // The item holds slot and generation instead of a pointer; once these no longer match, the
    // call is dropped when due. A negative or NaN delay counts as 0. With a minimum frame of 0, a
    // zero-delay call made in onUpdate fires later in the same frame.
    schedule(m_time.m_time + std::max(0.0f, delaySeconds), 0, ItemKind::MethodByName, component.m_slotIndex,
             component.m_generation, info, declaredBy);
}

void World::invoke(Component& component, void (Component::*method)(), float delaySeconds) {
    // No name is stored with a member pointer, so cancelInvoke and isInvoking match such a call
    // just when they are given an empty name.
    schedule(m_time.m_time + std::max(0.0f, delaySeconds), 0, ItemKind::Member, component.m_slotIndex,
             component.m_generation, nullptr, nullptr, method);
}

// Items are flagged, not erased, because taking one out of the middle would break the heap order.
// A flagged item is thrown away when it reaches the top.
void World::cancelInvoke(Component& component, std::string_view method) {
    for (auto& item : m_schedule.items()) {
        if (item.index != component.m_slotIndex || item.generation != component.m_generation) continue;
        if (item.kind == ItemKind::MethodByName && (method.empty() || item.byName.method->name == method)) item.cancelled = true;
        if (item.kind == ItemKind::Member && method.empty()) item.cancelled = true;
    }
}

bool World::isInvoking(const Component& component, std::string_view method) const {
    for (auto& item : m_schedule.items()) {
        if (item.cancelled || item.index != component.m_slotIndex || item.generation != component.m_generation) continue;
        if (item.kind == ItemKind::MethodByName && (method.empty() || item.byName.method->name == method)) return true;
        if (item.kind == ItemKind::Member && method.empty()) return true;
    }
    return false;
}

std::size_t World::pendingDelayedCalls() const {
    std::size_t count = 0;
    for (auto& item : m_schedule.items())
        if (!item.cancelled && (item.kind == ItemKind::MethodByName || item.kind == ItemKind::Member) &&
            componentAt(item.index, item.generation))
            ++count;
    return count;
}

void World::runScheduled() {
    const double now = m_time.m_time;
    // Items numbered from here on were added during this pass. Without this limit, a method that
    // invokes itself again with no delay would keep the loop going forever.
    const std::uint64_t passStart = m_scheduleSequence;
    const std::uint64_t frame = m_time.m_frameCount;
    // Anything scheduled while this pass runs waits for the next frame.
    while (!m_schedule.empty()) {
        const ScheduledItem& top = m_schedule.top();
        if (top.due > now + kTimeEpsilon || top.sequence >= passStart) break;
        // Copied before the pop, which ends the life of the element that top refers to. As the
        // item has left the schedule before it runs, isInvoking no longer counts it during its own
        // call.
        const ScheduledItem item = top;
        m_schedule.pop();
        if (item.cancelled) continue;
        if (item.minimumFrame > frame) {
            // Set aside until the loop ends: pushed back now, it would come straight to the top
            // again and the loop would never finish. It keeps its sequence number, and so its
            // place among equals.
            m_deferred.push_back(item);
            continue;
        }
        switch (item.kind) {
            case ItemKind::MethodByName:
                if (Component* c = componentAt(item.index, item.generation)) {
                    const MethodInfo* method = item.byName.method;
                    const TypeInfo* declaredBy = item.byName.declaredBy;
                    guarded(c, method->name.c_str(), [&] { method->call(declaredBy->self(c), MethodArg{}); });
                }
                break;
            case ItemKind::Member:
                if (Component* c = componentAt(item.index, item.generation)) {
                    auto member = item.member;
                    guarded(c, "delayed call", [&] { (c->*member)(); });
                }
                break;
            case ItemKind::RoutineStep: resumeRoutine(item.index, item.generation); break;
            case ItemKind::DestroyObject:
                if (Object* o = objectAt(item.index, item.generation)) destroy(*o);
                break;
        }
    }
    for (auto& item : m_deferred) m_schedule.push(item);
    m_deferred.clear();
}

// ---------------------------------------------------------------------------
// Routines

RoutineRef World::startRoutine(Component& owner, Routine routine) {
    // From here the coroutine frame belongs to the world, so each path must either destroy it or
    // store it in a slot.
    Routine::Handle handle = routine.release();
    if (!handle) return {};
    if (!owner.m_object->m_activeInHierarchy || owner.m_destroyQueued) {
        Log::error("a routine of " + owner.typeName() + " cannot start: \"" + owner.object().path() +
                   "\" is inactive");
        handle.destroy();
        return {};
    }
    std::uint32_t slot;
    if (!m_freeRoutineSlots.empty()) {
        slot = m_freeRoutineSlots.back();
        m_freeRoutineSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(m_routineSlots.size());
        m_routineSlots.emplace_back();
    }
    const std::uint32_t generation = nextGeneration();
    m_routineSlots[slot] = {generation, handle, &owner, false, false};
    // The awaiters find their slot through the promise, so these fields must be set before the
    // first resume.
    handle.promise().world = this;
    handle.promise().slot = slot;
    handle.promise().generation = generation;
    ++owner.m_routineCount;
    ++m_liveRoutines;
    // A routine runs at once up to its first wait.
    resumeRoutine(slot, generation);
    // If the routine ended without waiting, its slot is already free and this reference is stale;
    // stopRoutine then ignores it.
    return {slot, generation};
}

bool World::resumeRoutine(std::uint32_t slot, std::uint32_t generation) {
    // Waits of a stopped routine stay queued and end here, since its slot no longer has their
    // generation.
    if (slot >= m_routineSlots.size() || m_routineSlots[slot].generation != generation) return false;
    Routine::Handle handle = m_routineSlots[slot].handle;
    Component* owner = m_routineSlots[slot].owner;
    m_routineSlots[slot].running = true;
    guarded(owner, "routine", [&] {
        handle.resume();
        // An exception kept in the promise is rethrown inside the error boundary, so it is logged
        // against the owner. The coroutine is then done and is cleaned up below.
        if (auto error = handle.promise().error) {
            handle.promise().error = nullptr;
            std::rethrow_exception(error);
        }
    });
    // The slot table may have grown while the routine ran; index again.
    RoutineSlot& s = m_routineSlots[slot];
    s.running = false;
    if (handle.done() || s.stopRequested) finishRoutine(slot);
    return true;
}

// The owner must still be alive, as its count is lowered here. The slot is released before the
// coroutine is destroyed, because destructors of the routine's locals may call back into the world
// and change the slot table.
void World::finishRoutine(std::uint32_t slot) {
    RoutineSlot& s = m_routineSlots[slot];
    Routine::Handle handle = s.handle;
    if (s.owner) --s.owner->m_routineCount;
    s = RoutineSlot{};
    m_freeRoutineSlots.push_back(slot);
    --m_liveRoutines;
    handle.destroy();
}

void World::stopRoutine(RoutineRef routine) {
    // An empty reference names no routine; free slots also read generation 0.
    if (!routine) return;
    if (routine.slot >= m_routineSlots.size() || m_routineSlots[routine.slot].generation != routine.generation) return;
    RoutineSlot& s = m_routineSlots[routine.slot];
    // A running coroutine cannot be destroyed under its own feet; it ends when it next suspends.
    if (s.running) s.stopRequested = true;
    else finishRoutine(routine.slot);
}

void World::stopRoutines(Component& owner) {
    if (owner.m_routineCount == 0) return;
    for (std::uint32_t i = 0; i < m_routineSlots.size(); ++i) {
        RoutineSlot& s = m_routineSlots[i];
        // Stopping the routine that is running now just marks it, so a routine may stop its
        // owner's routines, itself included.
        if (s.generation && s.owner == &owner) stopRoutine({i, s.generation});
    }
}

void World::scheduleRoutineWait(Routine::Handle handle, float seconds, bool endOfFrame) {
    const auto& promise = handle.promise();
    if (endOfFrame) {
        m_endOfFrame.emplace_back(promise.slot, promise.generation);
        return;
    }
    const float wait = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    // The minimum frame makes even a zero wait last until the next frame. A wait of 0.5 s begun at
    // game time 2.0 in frame 100 is due at 2.5, and not before frame 101.
    schedule(m_time.m_time + wait, m_time.m_frameCount + 1, ItemKind::RoutineStep, promise.slot, promise.generation);
}

void World::runEndOfFrame() {
    if (m_endOfFrame.empty()) return;
    // A routine that waits for the end of the frame again is added to the other, now empty, list.
    // It therefore resumes next frame, and the list being walked does not change.
    m_endOfFrameRunning.swap(m_endOfFrame);
    for (auto [slot, generation] : m_endOfFrameRunning) resumeRoutine(slot, generation);
    m_endOfFrameRunning.clear();
}

}  // namespace engine
