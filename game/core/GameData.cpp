/*
 * Registers the catalogue as a loadable data type.
 */
#include "game/core/GameData.h"

#include "engine/assets/DataAssetRegistration.h"

using game::GameData;
VELMORRA_DATA_TYPE(GameData);
