/*
 * Registers PrefsUtility with the engine as a data asset type.
 */
#include "game/core/PrefsUtility.h"

#include "engine/assets/DataAssetRegistration.h"

using game::PrefsUtility;
VELMORRA_DATA_TYPE(PrefsUtility);
