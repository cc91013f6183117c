/*
 * Answers dependency checks with the configured status and writes accepted events to memory, the
 * log and a file of JSON lines. A check starts a short worker thread and queues a delivery on the
 * system; that delivery joins the worker, takes the stored callback and runs it. The worker and
 * callback of a check share one id in the pending-checks object, which the delivery reaches
 * through a weak pointer. The events file is opened at the first accepted event and stays open.
 */
#include "engine/services/LocalAnalytics.h"

#include <chrono>
#include <ctime>
#include <iomanip>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine::services {

namespace {
constexpr const char* kService = "analytics";

std::string utcTimestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Taken from the same `now` as the seconds, so the two parts cannot straddle a tick.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    std::ostringstream out;
    // The width applies only to the next value written, so it sits right before the milliseconds:
    // 7 prints as "007".
    out << std::put_time(&utc, "%Y-%m-%dT%H:%M:%S") << '.' << std::setw(3) << std::setfill('0') << millis << 'Z';
    return out.str();
}
}  // namespace

const char* dependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "available";
        case DependencyStatus::UnavailableDisabled: return "unavailable-disabled";
        case DependencyStatus::UnavailableInvalid: return "unavailable-invalid";
        case DependencyStatus::UnavailableMissing: return "unavailable-missing";
        case DependencyStatus::UnavailablePermission: return "unavailable-permission";
        case DependencyStatus::UnavailableUpdating: return "unavailable-updating";
        case DependencyStatus::UnavailableUpdateRequired: return "unavailable-update-required";
        case DependencyStatus::UnavailableOther: return "unavailable-other";
    }
    return "?";
}

class LocalAnalytics::App final : public AnalyticsApp {
public:
    const std::string& name() const override { return m_name; }

private:
    std::string m_name = "[DEFAULT]";
};

LocalAnalytics::LocalAnalytics(LocalServiceContext context, std::filesystem::path eventsFile)
    : m_ctx(std::move(context)), m_eventsFile(std::move(eventsFile)) {}

// Destroying a std::thread that is still joinable ends the program, so the workers are joined
// first.
LocalAnalytics::~LocalAnalytics() { waitForDependencyChecks(); }

// Joins the threads only. The callbacks stay stored, and a delivery that comes later finds no
// worker to join and still answers.
void LocalAnalytics::waitForDependencyChecks() { m_pending->joinAll(); }

void LocalAnalytics::PendingChecks::join(int id) {
    auto it = workers.find(id);
    if (it == workers.end()) return;
    // Moved out and erased before joining, so the map never holds a finished entry and a second
    // join of the same id returns early.
    std::thread worker = std::move(it->second);
    workers.erase(it);
    if (worker.joinable()) worker.join();
}

void LocalAnalytics::PendingChecks::joinAll() {
    auto all = std::move(workers);
    workers.clear();
    for (auto& [id, worker] : all)
        if (worker.joinable()) worker.join();
}

void LocalAnalytics::checkAndFixDependenciesAsync(Callback<DependencyStatus> onComplete) {
    m_ctx.journal->request(kService, "checkAndFixDependenciesAsync");
    onComplete.adoptOwner(*m_ctx.world);
    // Deliveries are queued on the system; without one the request is journalled, but no worker
    // starts and the callback is not run.
    if (!m_ctx.system) return;
    const int id = m_pending->nextId++;
    m_pending->callbacks.emplace(id, std::move(onComplete));
    // The worker holds only what outlives the service: the thread id it ran on, for the journal.
    // The answer is the configured one; the check's work is that it runs on a thread of its own.
    auto journal = m_ctx.journal;
    // A weak pointer keeps a queued delivery from prolonging the life of the pending checks.
    std::weak_ptr<PendingChecks> pending = m_pending;
    World* world = m_ctx.world;
    // Copied now, so a configuration changed before the delivery does not alter this answer.
    const DependencyStatus status = m_ctx.config->analytics.dependencyStatus;
    // Shared by the worker, which writes it, and the delivery, which reads it.
    auto ranOn = std::make_shared<std::thread::id>();
    m_pending->workers[id] = std::thread([ranOn] { *ranOn = std::this_thread::get_id(); });
    // The first delivery after the request waits for the worker and answers: the same frame
    // however the threads were scheduled, so a headless run repeats exactly.
    m_ctx.system->after(0.0, [journal, pending, world, status, id, ranOn] {
        auto checks = pending.lock();
        if (!checks) return;  // the service is gone
        // Must precede the read of *ranOn below: the join guarantees that the worker has finished
        // writing it.
        checks->join(id);
        auto it = checks->callbacks.find(id);
        if (it == checks->callbacks.end()) return;
        // Taken out of the map before it runs, so a callback that requests another check can add
        // its own entry freely.
        auto callback = std::move(it->second);
        checks->callbacks.erase(it);
        std::ostringstream detail;
        detail << dependencyStatusName(status) << (*ranOn != std::this_thread::get_id() ? " from a worker" : "");
        journal->event(kService, "onDependencyCheckComplete", detail.str());
        callback.run(*world, "onDependencyCheckComplete", status);
    });
}

AnalyticsApp& LocalAnalytics::defaultInstance() {
    // Only the call that creates the instance is journalled; later calls return the same object.
    if (!m_app) {
        m_ctx.journal->request(kService, "defaultInstance");
        m_app = std::make_unique<App>();
        Log::info("analytics: the default app is up");
    }
    return *m_app;
}

bool LocalAnalytics::isValidEventName(const std::string& name) {
    // The empty test also protects name[0] on the next line. "level_2" is accepted, while
    // "2nd_level" and "level-2" are refused.
    if (name.empty() || name.size() > 40) return false;
    if (!((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

void LocalAnalytics::logEvent(const std::string& name) {
    m_ctx.journal->request(kService, "logEvent", name);
    if (!isValidEventName(name)) {
        Log::warning("analytics: the event name " + nlohmann::json(name).dump() +
                     " is refused (letters, digits and underscores, starting with a letter, at most 40)");
        return;
    }
    // Recorded before any file handling, so the event is kept in memory even when nothing can be
    // written.
    m_events.push_back(name);
    Log::info("analytics: event " + name);
    if (m_eventsFile.empty() || m_openFailed) return;
    if (!m_out.is_open()) {
        m_out.open(m_eventsFile, std::ios::app);
        if (!m_out) {
            // Remembered so that the open is not retried, nor the warning repeated, for every
            // later event.
            m_openFailed = true;
            Log::warning("analytics: cannot open " + m_eventsFile.string() + "; events go to the log only");
            return;
        }
    }
    const nlohmann::json line = {{"time", utcTimestamp()},
                                 {"unscaledTime", m_ctx.world->time().unscaledTime()},
                                 {"frame", m_ctx.world->time().frameCount()},
                                 {"name", name}};
    // Flushed per event: a crash must not lose the events that led up to it.
    m_out << line.dump() << "\n" << std::flush;
}

}  // namespace engine::services
