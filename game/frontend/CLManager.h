#pragma once
// A simple level screen for scenes that lay out a fixed row of level buttons
// by hand: child i of `levelCanvas` is level i, open while i <= the stored
// "SavedLevel". A tap on an open level stores it under `levelKey` and loads
// the loading scene; a locked one is refused with "Level is Locked".

#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class CLManager : public engine::Component {
public:
    int levelID = 0;
    std::string levelKey = "Level";
    std::vector<engine::SpriteAsset> levelIcons;
    engine::SpriteAsset lockImage;
    engine::ObjectRef levelCanvas;
    engine::AudioClipAsset clicksound;

    static constexpr float kClickVolume = 0.8f;

    void onStart() override;

    void LevelSelect(int selectedLevel);
    void ButtonClick();
    void reset();
    void Back();
};

}  // namespace game
