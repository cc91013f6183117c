/*
 * Finds the services configuration, loads it and installs the local services into the world with
 * it. A missing or unreadable configuration is logged as an error but does not stop the run: the
 * services then start on default values.
 */
#include "app/Services.h"

#include <memory>

#include "app/CommandLine.h"
#include "engine/assets/AssetRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/LocalServices.h"

namespace app {

namespace fs = std::filesystem;

std::optional<fs::path> servicesConfigFile(engine::World& world, const Options& options) {
    // Returned without checking that it exists; a bad path shows up as a load error in
    // installServices, with no fall back to the asset roots.
    if (options.servicesConfig) return *options.servicesConfig;
    // The first asset root that has one, so a test or mod folder can bring its own.
    auto& assets = world.assets();
    // Root order decides, so a root that prepareWorld put in front hides the configuration of
    // those behind it.
    for (const auto& root : assets.roots()) {
        const fs::path candidate = root / "config" / "services.json";
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

void installServices(engine::World& world, const Options& options, const fs::path& dataDir) {
    auto config = std::make_shared<engine::services::ServicesConfig>();
    if (auto file = servicesConfigFile(world, options)) {
        std::string error;
        if (auto loaded = engine::services::ServicesConfig::load(*file, error)) *config = std::move(*loaded);
        else
            engine::Log::error("services: " + error +
                               "; the local services run on their defaults, without test unit ids");
    } else {
        engine::Log::error("services: no config/services.json under the asset roots; the local services run on "
                           "their defaults, without test unit ids");
    }
    engine::services::LocalServicesOptions o;
    o.dataDir = dataDir;
    o.offline = options.offline;
    o.headless = options.headless;
    engine::services::installLocalServices(world, std::move(config), o);
}

}  // namespace app
