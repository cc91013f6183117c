/*
 * Enrols the light with its world's Scene3DSystem while it is enabled, and registers its fields
 * under the names scene files use.
 */
#include "engine/scene3d/Light.h"

#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/scene3d/Scene3DSystem.h"

namespace engine {

void Light::onEnable() { scene3d(world()).add(*this); }
void Light::onDisable() { scene3d(world()).remove(*this); }

VELMORRA_REGISTER(Light) {
    type.field("Colour", &Light::LightColour);
    type.field("Intensity", &Light::Intensity);
    type.field("Ambient", &Light::Ambient);
}

}  // namespace engine
