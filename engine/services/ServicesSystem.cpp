#include "engine/services/ServicesSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine::services {

namespace {
// The clock is a sum of frame times; a wait "of 0.5 s" must not miss its frame by a rounding error.
constexpr double kTimeEpsilon = 1e-9;

// Callbacks into components carry their own error boundary; this one keeps a
// fault in a service's own bookkeeping from losing the rest of the delivery.
void runSafely(const std::function<void()>& work) {
    if (!work) return;
    try {
        work();
    } catch (const std::exception& e) {
        Log::error(std::string("services: a delivery failed: ") + e.what());
    } catch (...) {
        Log::error("services: a delivery failed with an unknown error");
    }
}

const bool registered = engine::registerSystem(ServicesSystem::kOrder, [](World& w) -> std::unique_ptr<EngineSystem> {
    return std::make_unique<ServicesSystem>(w);
});
}  // namespace

void MainThreadQueue::post(std::function<void()> work) {
    std::lock_guard lock(m_mutex);
    m_items.push_back(std::move(work));
}

std::vector<std::function<void()>> MainThreadQueue::take() {
    std::lock_guard lock(m_mutex);
    std::vector<std::function<void()>> out;
    out.swap(m_items);
    return out;
}

std::size_t MainThreadQueue::size() const {
    std::lock_guard lock(m_mutex);
    return m_items.size();
}

ServicesSystem::ServicesSystem(World& world) : m_world(world), m_mainThread(std::this_thread::get_id()) {
    (void)registered;
}

ServicesSystem* ServicesSystem::of(World& world) { return world.system<ServicesSystem>(); }

std::uint64_t ServicesSystem::after(double seconds, std::function<void()> work) {
    const double due = m_world.time().unscaledTime() + std::max(0.0, seconds);
    const std::uint64_t id = m_nextId++;
    Timed item{due, id, std::move(work)};
    auto at = std::upper_bound(m_timed.begin(), m_timed.end(), item, [](const Timed& a, const Timed& b) {
        return a.due != b.due ? a.due < b.due : a.id < b.id;
    });
    m_timed.insert(at, std::move(item));
    return id;
}

void ServicesSystem::cancel(std::uint64_t id) {
    m_timed.erase(std::remove_if(m_timed.begin(), m_timed.end(), [id](const Timed& t) { return t.id == id; }),
                  m_timed.end());
}

void ServicesSystem::deliver() {
    const double now = m_world.time().unscaledTime();
    // Only what was asked before this delivery began takes part in it.
    const std::uint64_t lastId = m_nextId - 1;
    while (!m_timed.empty()) {
        auto it = std::find_if(m_timed.begin(), m_timed.end(), [&](const Timed& t) { return t.id <= lastId; });
        if (it == m_timed.end() || it->due > now + kTimeEpsilon) break;
        auto work = std::move(it->work);
        m_timed.erase(it);
        runSafely(work);
    }
    for (auto& work : m_queue->take()) runSafely(work);
}

void ServicesSystem::animate(World&, float, float) { deliver(); }

}  // namespace engine::services
