/*
 * Shows which levels are open and starts the chosen one, with the settings store as the only link
 * to other scenes. onStart paints the locks once from "SavedLevel"; LevelSelect reads that value
 * again before it accepts a choice, and ButtonClick gives the sound for both LevelSelect and
 * reset.
 */
#include "game/frontend/CLManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace game {

void CLManager::onStart() {
    // Undoes any time scale still in force from before, such as a stopped clock.
    world().time().setTimeScale(1.0f);
    levelID = world().settings().getInt("SavedLevel");
    engine::Object* canvas = levelCanvas.get();
    if (!canvas) {
        engine::Log::warning("CLManager on \"" + object().path() + "\": no levelCanvas; no level buttons to show");
        return;
    }
    const auto& children = canvas->transform().children();
    for (std::size_t c = 0; c < children.size(); ++c) {
        engine::Object& child = children[c]->object();
        // A stored value of 2 opens children 0, 1 and 2, so the order of the canvas's children
        // decides which level each one stands for.
        const bool open = levelID >= static_cast<int>(c);
        // Image and button are handled separately, so a child may have either one alone. An open
        // level without an icon keeps its present sprite.
        if (auto* image = child.getComponent<engine::Image>()) {
            if (!open) image->setSprite(lockImage);
            else if (c < levelIcons.size()) image->setSprite(levelIcons[c]);
            else engine::Log::warning("CLManager on \"" + object().path() + "\": no icon for level " + std::to_string(c));
        }
        if (auto* button = child.getComponent<engine::Button>()) button->setInteractable(open);
    }
}

void CLManager::LevelSelect(int selectedLevel) {
    ButtonClick();
    auto& store = world().settings();
    // Tests the store itself, so a locked level is refused even when the call does not come from a
    // button that onStart disabled.
    if (store.getInt("SavedLevel") < selectedLevel) {
        engine::Log::debug("Level is Locked");
        return;
    }
    store.setInt(levelKey, selectedLevel);
    world().loadScene("Loading");
}

void CLManager::ButtonClick() {
    // The sound-effects switch silences the level selection's clicks as it does the menu's.
    if (world().settings().getInt("SoundOnPref") != 0) return;
    if (auto* source = getComponent<engine::AudioSource>()) source->playOneShot(clicksound, kClickVolume);
}

void CLManager::reset() {
    // The click comes before the erase because it reads "SoundOnPref", which deleteAll removes.
    ButtonClick();
    auto& store = world().settings();
    // One erase and one write: the file is replaced whole, never half-erased.
    store.deleteAll();
    store.flush();
    world().loadScene("LevelSelector");
}

void CLManager::Back() { world().loadScene("MainMenu"); }

}  // namespace game

using game::CLManager;
VELMORRA_REGISTER(CLManager) {
    type.field("levelID", &CLManager::levelID);
    type.field("levelKey", &CLManager::levelKey);
    type.field("levelIcons", &CLManager::levelIcons);
    type.field("lockImage", &CLManager::lockImage);
    type.field("levelCanvas", &CLManager::levelCanvas);
    type.field("clicksound", &CLManager::clicksound);
    type.method("LevelSelect", &CLManager::LevelSelect);
    type.method("ButtonClick", &CLManager::ButtonClick);
    type.method("reset", &CLManager::reset);
    type.method("Back", &CLManager::Back);
}
