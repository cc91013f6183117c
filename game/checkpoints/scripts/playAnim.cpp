#include "game/checkpoints/scripts/playAnim.h"

using game::playAnim;
VELMORRA_REGISTER(playAnim) {}
