#include "game/vehicles/CarDoorButtons.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/core/GameManager.h"
#include "game/vehicles/CarInteraction.h"

namespace game {

namespace {
void show(const engine::Ref<engine::Button>& button, bool shown) {
    if (engine::Button* b = button.get(); b && b->object().activeSelf() != shown) b->object().setActive(shown);
}
}  // namespace

void CarDoorButtons::onUpdate() {
    GameManager* gm = GM ? GM.get() : GameManager::Instance.get();
    if (!gm) return;
    auto* interaction = gm->object().getComponent<CarInteraction>();
    if (!interaction) return;
    engine::Object* car = interaction->usableCar();
    engine::Object* player = gm->Player.get();

    bool offerIn = false;
    if (car && player && !interaction->driving() && !interaction->entering() && player->activeInHierarchy() &&
        gm->Joystick && gm->Joystick->activeInHierarchy()) {
        const glm::vec3 gap = car->transform().position() - player->transform().position();
        offerIn = glm::length(glm::vec2(gap.x, gap.z)) <= EntryDistance;
    }
    // Not while a shot, a popup or the level's end has the game's buttons down.
    bool offerOut = false;
    if (car && interaction->driving() && gm->DrivingCanvas && gm->DrivingCanvas->enabled() && gm->ButonsCanvas &&
        gm->ButonsCanvas->object().activeInHierarchy()) {
        const auto* body = car->getComponent<engine::Rigidbody>();
        offerOut = !body || glm::length(body->velocity()) <= ExitSpeed;
    }
    show(gm->CarIn, offerIn);
    show(gm->CarOut, offerOut);

    const engine::Input& in = world().input();
    if (!in.keyDown(Key) && !in.keyDown(PadButton)) return;
    if (offerIn) gm->CarIn->click();
    else if (offerOut) gm->CarOut->click();
}

}  // namespace game

using game::CarDoorButtons;
VELMORRA_REGISTER(CarDoorButtons) {
    VELMORRA_FIELD(GM);
    VELMORRA_FIELD(EntryDistance);
    VELMORRA_FIELD(ExitSpeed);
    VELMORRA_FIELD(Key);
    VELMORRA_FIELD(PadButton);
}
