#include "game/core/GameData.h"

using game::GameData;
VELMORRA_DATA_TYPE(GameData);
