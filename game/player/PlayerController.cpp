/*
 * On the frame "Eating" is pressed, hides the game's controls through the level controller and
 * queues their return three seconds later.
 */
#include "game/player/PlayerController.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"

namespace game {

void PlayerController::onUpdate() {
    if (!world().input().buttonDown("Eating")) return;
    GameManager* level = GameManage->getComponent<GameManager>();
    // Without a GameManager nothing is hidden, and the warning comes once however often the button
    // is pressed.
    if (!level) {
        if (!m_warned)
            engine::Log::warning("PlayerController on \"" + object().path() + "\": \"" + GameManage->path() +
                                 "\" carries no GameManager");
        m_warned = true;
        return;
    }
    level->HideGameGUI();
    level->invoke("ShowGameGUI", 3.0f);
}

}  // namespace game

using game::PlayerController;
VELMORRA_REGISTER(PlayerController) { type.field("GameManage", &PlayerController::GameManage); }
