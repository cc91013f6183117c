#pragma once
// The frame time a script chose with `frame-time S`: the run loops step each
// following frame by it, so a recorded session's own frame times (a window's
// wall clock) replay exactly.

#include <optional>

namespace engine {
class World;
}

namespace app {

// Empty until a script's frame-time line runs.
std::optional<double> scriptFrameTime(engine::World& world);

}  // namespace app
