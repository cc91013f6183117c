#pragma once
// The catalogue of game modes and their levels that the level selection
// screen builds its buttons from (assets/data/GameData.json).

#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/core/Asset.h"

namespace game {

// A mode's level set.
struct Level {
    int count = 0;
    std::vector<engine::SpriteAsset> LevelIcon;  // the button image of level k
    engine::SpriteAsset LockImage;               // a locked level's button
    engine::SpriteAsset SkipImage;               // the first locked level's button, which offers the skip

    template <class B>
    static void reflect(B& r) {
        r.field("count", &Level::count);
        r.field("LevelIcon", &Level::LevelIcon);
        r.field("LockImage", &Level::LockImage);
        r.field("SkipImage", &Level::SkipImage);
    }
};

struct GameModes {
    std::string Name;
    Level TotalLevels;
    engine::SpriteAsset ModebuttonSprite;  // the mode button when the mode is open
    engine::SpriteAsset LockSprite;        // the mode button when it is locked

    template <class B>
    static void reflect(B& r) {
        r.field("Name", &GameModes::Name);
        r.field("TotalLevels", &GameModes::TotalLevels);
        r.field("ModebuttonSprite", &GameModes::ModebuttonSprite);
        r.field("LockSprite", &GameModes::LockSprite);
    }
};

struct GameData {
    static constexpr const char* kDataTypeName = "GameData";
    std::vector<GameModes> modes;  // in mode-index order: 0 police, 1 family

    template <class B>
    static void reflect(B& r) {
        r.field("modes", &GameData::modes);
    }
};

}  // namespace game
