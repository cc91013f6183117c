#pragma once
// Installs the local services into a world: the main ad network with its
// consent facility, the second ad network, analytics and the device, all
// sharing one journal, one ad screen and one configuration. The app calls it
// at start (app/Services.cpp); tests call it with their own configuration.
//
// Registered on the world, for world.service<T>():
//   MainAdNetwork, ConsentFacility, SecondAdNetwork, AnalyticsService,
//   DeviceServices                      what the game calls
//   LocalMainAdNetwork, LocalConsentFacility, LocalSecondAdNetwork,
//   LocalAnalytics, LocalDeviceServices the same objects, with what the
//                                       window and tests need beyond that
//   AdScreen, ServiceJournal            what happened, for the window, the
//                                       harness and tests
//   ServicesConfig                      the configuration (test unit ids,
//                                       the second network's game id, the
//                                       game's build settings under "app")

#include <filesystem>
#include <memory>

#include "engine/services/LocalAnalytics.h"
#include "engine/services/LocalConsentFacility.h"
#include "engine/services/LocalDeviceServices.h"
#include "engine/services/LocalMainAdNetwork.h"
#include "engine/services/LocalSecondAdNetwork.h"
#include "engine/services/LocalServiceContext.h"

namespace engine::services {

struct LocalServicesOptions {
    // consent.json and analytics.jsonl go here; empty: nothing is written.
    std::filesystem::path dataDir;
    bool offline = false;   // --offline: the network reads as unreachable whatever the configuration says
    bool headless = true;   // close ads and answer forms by themselves; open no addresses
    // Null: the system opener in the window (or headless with device.openAddressesWhenHeadless), else a recording launcher.
    std::shared_ptr<UrlLauncher> launcher;
    std::shared_ptr<ClipboardNotice> clipboard;       // null: HeadlessClipboardNotice
    std::shared_ptr<ScreenSleepControl> screenSleep;  // null: HeadlessScreenSleep
};

struct LocalServices {
    LocalServiceContext context;
    std::shared_ptr<ServicesConfig> config;
    std::shared_ptr<LocalDeviceServices> device;
    std::shared_ptr<LocalConsentFacility> consent;
    std::shared_ptr<LocalMainAdNetwork> ads;
    std::shared_ptr<LocalSecondAdNetwork> video;
    std::shared_ptr<LocalAnalytics> analytics;
};

LocalServices installLocalServices(World& world, std::shared_ptr<ServicesConfig> config,
                                   const LocalServicesOptions& options);

}  // namespace engine::services
