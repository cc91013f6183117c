/*
 * Shows a popup after a delay and handles its confirmation. onStart schedules showpopup by its
 * registered name, and ok, also registered, swaps the popup for the waiting picture, then
 * activates the next checkpoint and shows the game GUI.
 */
#include "game/tasks/family/roast_in_oven.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "game/core/GameManager.h"

namespace game {

namespace {
constexpr float kPopupAfter = 2.0f;
}

void roast_in_oven::onStart() { invoke("showpopup", kPopupAfter); }

void roast_in_oven::showpopup() { Popup->setActive(true); }

void roast_in_oven::ok() {
    // One oven: a second OK before the popup has gone starts nothing again.
    if (m_started) return;
    // Never reset, so ok works once per component.
    m_started = true;
    GameManager::Instance->Playsound(OvenSOund);
    waiting_Img->setActive(true);
    Popup->setActive(false);
    Next_checkpoint->setActive(true);
    GameManager::Instance->ShowGameGUI();
}

}  // namespace game

using game::roast_in_oven;
VELMORRA_REGISTER(roast_in_oven) {
    VELMORRA_FIELD(Popup);
    VELMORRA_FIELD(OvenSOund);
    VELMORRA_FIELD(waiting_Img);
    VELMORRA_FIELD(Next_checkpoint);
    VELMORRA_METHOD(showpopup);
    VELMORRA_METHOD(ok);
}
