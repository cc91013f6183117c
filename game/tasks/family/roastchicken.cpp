/*
 * Sets the texture of a material and, for the roasted state, redirects two patrolling characters.
 * onStart picks the state from startcheck: true gives the normal texture, false goes straight to
 * roast, which is also registered by name. Both paths change the texture through dress.
 */
#include "game/tasks/family/roastchicken.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/Scene3DSystem.h"
#include "game/characters/Patrolling_AI_Bot.h"

namespace game {

namespace {

// Overwrites just the first stop: {A, B} becomes {place, B}, and an empty route becomes {place}.
void firstWaypoint(engine::Object& child, const engine::ObjectRef& place) {
    auto& patrol = child.require<Patrolling_AI_Bot>();
    if (patrol.waypoints.empty()) patrol.waypoints.push_back(place);
    else patrol.waypoints[0] = place;
}

}  // namespace

void roastchicken::onStart() {
    if (startcheck) dress(normal_texture);
    else roast();
}

// The material is shared: every object that uses it changes with it.
void roastchicken::dress(const engine::TextureAsset& texture) {
    auto* scene = world().system<engine::Scene3DSystem>();
    // Without a 3D scene system the texture stays as it was, but roast still does the rest.
    if (!scene) return;
    scene->material(chicken_m)->setTexture(engine::Material::kMainTex, scene->texture(texture));
}

void roastchicken::roast() {
    Nextcheckpoint->setActive(true);
    dress(Roaset_texture);
    firstWaypoint(*Girl, Girl_p);
    firstWaypoint(*boy, boy_p);
}

}  // namespace game

using game::roastchicken;
VELMORRA_REGISTER(roastchicken) {
    VELMORRA_FIELD(Nextcheckpoint);
    VELMORRA_FIELD(chicken_m);
    VELMORRA_FIELD(Roaset_texture);
    VELMORRA_FIELD(normal_texture);
    VELMORRA_FIELD(Girl);
    VELMORRA_FIELD(boy);
    VELMORRA_FIELD(Girl_p);
    VELMORRA_FIELD(boy_p);
    VELMORRA_FIELD(startcheck);
    VELMORRA_METHOD(roast);
}
