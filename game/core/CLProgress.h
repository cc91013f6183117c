#pragma once
// The level-up rule: store the next level to play and raise the mode's
// progress to it when that is higher. Progress is a ceiling, never lowered here.

#include <string>

#include "engine/assets/DataAsset.h"
#include "engine/core/Component.h"
#include "game/core/PrefsUtility.h"

namespace game {

class CLProgress : public engine::Component {
public:
    engine::DataAsset<PrefsUtility> PU;

    void UpdateLevel(const std::string& key, int currentLevel);
};

}  // namespace game
