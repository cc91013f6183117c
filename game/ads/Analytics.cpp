/*
 * Runs the analytics dependency check when the component starts and records the outcome in a flag
 * shared by the whole program. Without the service it only logs a warning and leaves the flag as
 * it was.
 */
#include "game/ads/Analytics.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/services/AnalyticsService.h"

namespace game {

namespace svc = engine::services;

std::atomic<bool> Analytics::isAnalyticsReady{false};

void Analytics::onStart() {
    auto* service = world().service<svc::AnalyticsService>();
    if (!service) {
        engine::Log::warning("Analytics: no analytics service in this run");
        return;
    }
    // The answer belongs to this component: it is dropped if the boot scene is left first.
    service->checkAndFixDependenciesAsync([service](svc::DependencyStatus status) {
        if (status != svc::DependencyStatus::Available) {
            engine::Log::error(std::string("Analytics: could not resolve all dependencies: ") +
                               svc::dependencyStatusName(status));
            isAnalyticsReady = false;
            return;
        }
        // The default instance is brought up before the flag is set, so code that reads true knows
        // this call has already returned.
        service->defaultInstance();
        isAnalyticsReady = true;
    });
}

}  // namespace game

using game::Analytics;
VELMORRA_REGISTER(Analytics) {}
