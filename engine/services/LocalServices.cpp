/*
 * Builds the local services around one shared context, registers them on the world and hands the
 * same pointers back to the caller. The device is built before the consent facility and both ad
 * networks, which take it, and consent before the main ad network, which takes that too. Services
 * are registered under their interface and their local class, so both lookups lead to one object.
 */
#include "engine/services/LocalServices.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine::services {

LocalServices installLocalServices(World& world, std::shared_ptr<ServicesConfig> config,
                                   const LocalServicesOptions& options) {
    // Replaced here, before make could do it: its own fallback would reach only the context, while
    // this function goes on to read and register config.
    if (!config) config = std::make_shared<ServicesConfig>();
    LocalServices s;
    s.config = config;
    s.context = LocalServiceContext::make(world, config, options.headless);

    std::shared_ptr<UrlLauncher> launcher = options.launcher;
    if (!launcher) {
        if (!options.headless || config->device.openAddressesWhenHeadless) launcher = std::make_shared<SystemOpener>();
        else launcher = std::make_shared<RecordingLauncher>();
    }
    const NetworkReachability reachability =
        options.offline ? NetworkReachability::NotReachable : config->device.reachability;
    s.device = std::make_shared<LocalDeviceServices>(s.context, reachability, std::move(launcher), options.clipboard,
                                                     options.screenSleep);
    const auto file = [&](const char* name) {
        // An empty dataDir must give an empty path, since joining it with "consent.json" would
        // name a file in the working directory.
        return options.dataDir.empty() ? std::filesystem::path() : options.dataDir / name;
    };
    s.consent = std::make_shared<LocalConsentFacility>(s.context, s.device, file("consent.json"));
    s.ads = std::make_shared<LocalMainAdNetwork>(s.context, s.device, s.consent);
    s.video = std::make_shared<LocalSecondAdNetwork>(s.context, s.device);
    s.analytics = std::make_shared<LocalAnalytics>(s.context, file("analytics.jsonl"));

    // The context points to this same object as const, so a later change made through this pointer
    // shows there too.
    world.setService<ServicesConfig>(config);
    world.setService<ServiceJournal>(s.context.journal);
    world.setService<AdScreen>(s.context.screen);
    world.setService<DeviceServices>(s.device);
    world.setService<LocalDeviceServices>(s.device);
    world.setService<ConsentFacility>(s.consent);
    world.setService<LocalConsentFacility>(s.consent);
    world.setService<MainAdNetwork>(s.ads);
    world.setService<LocalMainAdNetwork>(s.ads);
    world.setService<SecondAdNetwork>(s.video);
    world.setService<LocalSecondAdNetwork>(s.video);
    world.setService<AnalyticsService>(s.analytics);
    world.setService<LocalAnalytics>(s.analytics);
    Log::debug(std::string("services: local services installed (") + (options.headless ? "headless" : "window") +
               ", network " + reachabilityName(reachability) + ", consent region " +
               consentRegionName(config->consent.region) + ")");
    return s;
}

}  // namespace engine::services
