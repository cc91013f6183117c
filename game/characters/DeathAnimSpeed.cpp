/*
 * The slowing and the timed removal both begin when the component is enabled, and the removal goes
 * ahead even when there is no Animation to slow.
 */
#include "game/characters/DeathAnimSpeed.h"

#include "engine/anim/Animation.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "game/characters/CharacterSupport.h"

namespace game {

namespace {
// At this speed a clip of 3 seconds takes 10.
constexpr float kDeathClipSpeed = 0.3f;
}

void DeathAnimSpeed::onEnable() {
    if (auto* clips = getComponent<engine::Animation>()) clips->setSpeed("Scorpion_die", kDeathClipSpeed);
    else engine::Log::warning(characters::where(*this) + ": no Animation with a death clip to slow");
    world().destroy(object(), destroytime);
}

}  // namespace game

using game::DeathAnimSpeed;
VELMORRA_REGISTER(DeathAnimSpeed) { VELMORRA_FIELD(destroytime); }
