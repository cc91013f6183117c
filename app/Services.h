#pragma once
// Installs the platform services (ad networks, consent, analytics, device)
// into a world, configured from assets/config/ and the command line.

#include <filesystem>

namespace engine {
class World;
}

namespace app {

struct Options;

void installServices(engine::World& world, const Options& options, const std::filesystem::path& dataDir);

}  // namespace app
