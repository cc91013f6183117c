#pragma once
// The services' place in the frame. Platform services answer asynchronously:
// a load completes after its latency, a worker thread finishes a check, the
// platform reports the app going to the background. Everything they have to
// say reaches the game here, on the main thread, once per frame, during the
// animate step of the frame (order 50, so before animators and tweens).
//
// The animate step is used rather than the fixed step because the fixed step
// does not run while the time scale is 0, and games pause time while a
// full-screen ad is showing: the ad must still close and report it.
//
// Two ways in:
//   post(fn)          from any thread; run at the next delivery.
//   after(s, fn)      main thread; run at the first delivery at least `s`
//                     seconds of unscaled time from now (latencies, the
//                     headless closing of ads).
// Due timed work runs first (by due time, ties in the order asked), then
// what was posted, in the order posted. Work added while a delivery runs
// waits for the next frame, so an answer is never given inside the call
// that asked for it and a chain of answers cannot spin inside one frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/EngineSystem.h"

namespace engine {
class World;
}

namespace engine::services {

// Thread-safe queue of work for the main thread. Shared with worker threads,
// which may outlive the system (they then post into a queue nobody drains).
class MainThreadQueue {
public:
    void post(std::function<void()> work);
    std::vector<std::function<void()>> take();
    std::size_t size() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_items;
};

class ServicesSystem final : public EngineSystem {
public:
    static constexpr int kOrder = 50;

    explicit ServicesSystem(World& world);

    void post(std::function<void()> work) { m_queue->post(std::move(work)); }
    const std::shared_ptr<MainThreadQueue>& queue() const { return m_queue; }
    // Timed work on the unscaled clock; returns an id for cancel().
    std::uint64_t after(double seconds, std::function<void()> work);
    void cancel(std::uint64_t id);
    std::size_t pendingTimed() const { return m_timed.size(); }

    // Runs what is due now. The frame calls it from animate(); tests may call it directly.
    void deliver();
    void animate(World& world, float dt, float unscaledDt) override;

    std::thread::id mainThread() const { return m_mainThread; }
    bool onMainThread() const { return std::this_thread::get_id() == m_mainThread; }
    // The first world's services system found, or null when the module is not linked.
    static ServicesSystem* of(World& world);

private:
    struct Timed {
        double due;
        std::uint64_t id;
        std::function<void()> work;
    };
    World& m_world;
    std::shared_ptr<MainThreadQueue> m_queue = std::make_shared<MainThreadQueue>();
    std::vector<Timed> m_timed;  // kept sorted by (due, id)
    std::uint64_t m_nextId = 1;
    std::thread::id m_mainThread;
};

}  // namespace engine::services
