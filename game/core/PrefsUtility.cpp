#include "game/core/PrefsUtility.h"

using game::PrefsUtility;
VELMORRA_DATA_TYPE(PrefsUtility);
