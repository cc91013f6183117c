#pragma once
// The analytics service as shipped. The dependency check runs on a worker
// thread (as a real one does) and reports the configured status
// (ServicesConfig::analytics) on the main thread, always at the first
// delivery after the request: that delivery waits for the worker, so the
// answer's frame never depends on how the threads were scheduled and a
// headless run (or a recorded session's replay) repeats exactly. Events go to the log and,
// one JSON object a line, to analytics.jsonl in the data directory:
//   {"frame":750,"name":"Mode1LevelStart3","time":"2026-05-01T09:30:12.345Z","unscaledTime":12.5}

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/AnalyticsService.h"
#include "engine/services/LocalServiceContext.h"

namespace engine::services {

class LocalAnalytics final : public AnalyticsService {
public:
    // `eventsFile` empty: events go to the log only.
    LocalAnalytics(LocalServiceContext context, std::filesystem::path eventsFile);
    ~LocalAnalytics() override;

    void checkAndFixDependenciesAsync(Callback<DependencyStatus> onComplete) override;
    AnalyticsApp& defaultInstance() override;
    void logEvent(const std::string& name) override;

    // Event names logged this run, in order.
    std::vector<std::string> events() const { return m_events; }
    bool appCreated() const { return m_app != nullptr; }
    // Waits for the dependency checks started so far to finish on their worker (tests: no sleeping, just a join).
    void waitForDependencyChecks();
    const std::filesystem::path& eventsFile() const { return m_eventsFile; }
    static bool isValidEventName(const std::string& name);

private:
    class App;
    // Callbacks waiting for their check, kept and run on the main thread only:
    // the worker carries an id, never the game's callback.
    struct PendingChecks {
        int nextId = 1;
        std::map<int, Callback<DependencyStatus>> callbacks;
        // The workers by check id, started and joined on the main thread.
        std::map<int, std::thread> workers;
        void join(int id);
        void joinAll();
    };
    LocalServiceContext m_ctx;
    std::filesystem::path m_eventsFile;
    std::ofstream m_out;
    bool m_openFailed = false;
    std::unique_ptr<App> m_app;
    std::vector<std::string> m_events;
    std::shared_ptr<PendingChecks> m_pending = std::make_shared<PendingChecks>();
};

}  // namespace engine::services
