/*
 * Adds the surface to the navigation system while it is enabled and takes it off when disabled,
 * and registers its settings as fields. Either change makes the system gather the ground anew at
 * its next use; a world without that system is left alone.
 */
#include "engine/nav/NavMeshSurface.h"

#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"

namespace engine {

void NavMeshSurface::onEnable() {
    if (auto* nav = world().system<NavigationSystem>()) nav->add(*this);
}

void NavMeshSurface::onDisable() {
    if (auto* nav = world().system<NavigationSystem>()) nav->remove(*this);
}

}  // namespace engine

using engine::NavMeshSurface;

VELMORRA_REGISTER(NavMeshSurface) {
    type.field("IncludeChildren", &NavMeshSurface::IncludeChildren);
    type.field("AgentRadius", &NavMeshSurface::AgentRadius);
    type.field("AgentHeight", &NavMeshSurface::AgentHeight);
    type.field("MaxClimb", &NavMeshSurface::MaxClimb);
    type.field("MaxSlope", &NavMeshSurface::MaxSlope);
    type.field("CellSize", &NavMeshSurface::CellSize);
    type.field("CellHeight", &NavMeshSurface::CellHeight);
    type.field("TileSize", &NavMeshSurface::TileSize);
    type.field("BakedMesh", &NavMeshSurface::BakedMesh);
}
