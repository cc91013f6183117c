#pragma once
// Marks walkable ground: the static colliders on this object (and, with
// `IncludeChildren`, below it) go into the navigation mesh. Triggers, movers
// and colliders that move with a Rigidbody are left out. The surface that
// comes first in the scene gives the settings of the build (agent size,
// climb, slope, cell size); the others add their geometry.
//
// The mesh is built when it is first needed after a surface or an obstacle
// was enabled, disabled or moved, from the colliders as they are then; a
// collider switched off later does not change it (like a baked mesh).
//
// `BakedMesh` names a mesh baked ahead (assets/navmesh/NAME.navmesh, made by
// `velmorra bake-navmesh`): when the surfaces hold exactly the walkable
// geometry it was baked from, it is loaded instead of built; otherwise the
// mesh is built as usual and the log says why. `velmorra check` warns about a
// bake its scene no longer matches. Only the first surface's name counts.

#include <string>

#include "engine/core/Component.h"

namespace engine {

class NavMeshSurface : public Component {
public:
    bool IncludeChildren = true;
    float AgentRadius = 0.4f;
    float AgentHeight = 1.8f;
    float MaxClimb = 0.4f;   // the highest step an agent walks up, metres
    float MaxSlope = 45.0f;  // degrees
    float CellSize = 0.2f;   // the mesh's resolution across, metres
    float CellHeight = 0.1f;
    int TileSize = 64;       // cells along a tile's side
    std::string BakedMesh;   // "" builds at load; "town": assets/navmesh/town.navmesh

    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
