#pragma once
// Where the game's components stand in the execution order (lower starts and
// steps first; everything else is at 0, in scene order). A component that
// reads another's state at start takes a later place than the one it reads.

namespace game::order {

// GameManager: reads the stored mode and level and builds the level before anyone reads them.
constexpr int kLevelController = -100;
// AdManagement: answers the boot flow that GameLoad asks for at its own start.
constexpr int kAdManager = -100;
// PlayerActive: right after the level controller, which picks a player model at its start.
constexpr int kPlayerModels = -90;
// Components that read the level controller's mode or level at start (QuestGame).
constexpr int kReadsLevel = -50;
// Everything whose order does not matter.
constexpr int kDefault = 0;
// Interface placed over a point of the world (CarDoorButtons): after the cameras have moved this frame.
constexpr int kAfterCameras = 100;

}  // namespace game::order
