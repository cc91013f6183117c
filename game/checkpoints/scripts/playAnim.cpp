/*
 * Registers the type by name, with no fields or methods.
 */
#include "game/checkpoints/scripts/playAnim.h"

#include "engine/core/Registration.h"

using game::playAnim;
VELMORRA_REGISTER(playAnim) {}
