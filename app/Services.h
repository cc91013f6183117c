#pragma once
// Installs the platform services (ad networks, consent, analytics, device)
// into a world, configured from config/services.json (or --services-config)
// and the command line. docs/services.md describes them.

#include <filesystem>
#include <optional>

namespace engine {
class World;
}

namespace app {

struct Options;

void installServices(engine::World& world, const Options& options, const std::filesystem::path& dataDir);

// --services-config when given, else the first config/services.json among the world's asset roots.
std::optional<std::filesystem::path> servicesConfigFile(engine::World& world, const Options& options);

}  // namespace app
