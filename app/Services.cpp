#include "app/Services.h"

#include "app/CommandLine.h"
#include "engine/core/World.h"

namespace app {

void installServices(engine::World&, const Options&, const std::filesystem::path&) {
    // The services module installs the local ad networks, consent, analytics and device services here.
}

}  // namespace app
