/*
 * At start the first player object is left as the one active in the list and is recorded with the
 * first model. ChangeModel later points the animation of the controller's Player at another model.
 */
#include "game/core/PlayerActive.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "game/core/ExecutionOrder.h"
#include "game/core/GameManager.h"
#include "game/player/PlayerAnimationC.h"

namespace game {

void PlayerActive::onStart() {
    for (auto& player : Player) player->setActive(false);
    Player.at(0)->setActive(true);
    activeplayer = Player.at(0);
    // mainModel is not touched here, so the level controller's earlier pick stays.
    activemodel = PlayerModels.at(0);
}

void PlayerActive::ChangeModel(int val) {
    // With two models, 2 is ignored and the current model stays.
    if (val < 0 || val > 3 || val >= static_cast<int>(PlayerModels.size())) return;
    require<GameManager>().Player.require<PlayerAnimationC>().mainModel = PlayerModels[static_cast<std::size_t>(val)];
}

}  // namespace game

using game::PlayerActive;
VELMORRA_REGISTER(PlayerActive) {
    // Starts right after the level controller, which picks a model at its own start.
    type.order(game::order::kPlayerModels);
    VELMORRA_FIELD(Player);
    VELMORRA_FIELD(PlayerModels);
    VELMORRA_METHOD(ChangeModel);
}
