#pragma once
// The analytics service: a dependency check at start, the default app
// instance, and events by name. The shipped implementation is LocalAnalytics,
// which writes every event to the log and to analytics.jsonl in the data
// directory.

#include <string>

#include "engine/services/ServiceCallback.h"

namespace engine::services {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdateRequired,
    UnavailableOther,
};
// "available", "unavailable-disabled", ...
const char* dependencyStatusName(DependencyStatus status);

class AnalyticsApp {
public:
    virtual ~AnalyticsApp() = default;
    virtual const std::string& name() const = 0;
};

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    // Checks (and would repair) what the service depends on, on a worker
    // thread; the completion is delivered on the main thread.
    virtual void checkAndFixDependenciesAsync(Callback<DependencyStatus> onComplete) = 0;
    // The default app instance; the first call brings the service up.
    virtual AnalyticsApp& defaultInstance() = 0;
    // An event with no parameters. Names are letters, digits and underscores,
    // start with a letter and are at most 40 long; others are refused with a warning.
    virtual void logEvent(const std::string& name) = 0;
};

}  // namespace engine::services
