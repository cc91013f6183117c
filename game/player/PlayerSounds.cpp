/*
 * Exposes the two clip fields by name and adds no behaviour.
 */
#include "game/player/PlayerSounds.h"

#include "engine/core/Registration.h"

using game::PlayerSounds;
VELMORRA_REGISTER(PlayerSounds) {
    type.field("HurtSound", &PlayerSounds::HurtSound);
    type.field("AttackSound", &PlayerSounds::AttackSound);
}
