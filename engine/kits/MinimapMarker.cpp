/*
 * Enters the marker in its world's MinimapSystem while enabled and takes it out when disabled. The
 * Active flag does not touch that list: a marker switched off by it stays listed, and controllers
 * filter it through isShown().
 */
#include "engine/kits/MinimapMarker.h"

#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/kits/MinimapSystem.h"

namespace engine {

void MinimapMarker::onEnable() {
    if (auto* minimap = MinimapSystem::of(world())) minimap->add(*this);
}

void MinimapMarker::onDisable() {
    if (auto* minimap = MinimapSystem::of(world())) minimap->remove(*this);
}

VELMORRA_REGISTER(MinimapMarker) {
    type.field("Active", &MinimapMarker::Active);
    type.field("Icon", &MinimapMarker::Icon);
    type.field("Colour", &MinimapMarker::Colour);
    type.field("IconSize", &MinimapMarker::IconSize);
    type.field("KeepInView", &MinimapMarker::KeepInView);
}

}  // namespace engine
