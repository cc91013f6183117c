#include "game/characters/PlayerFollow.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/characters/CharacterSupport.h"

namespace game {

namespace {
// How much farther the follower's reach grows each frame the player is beyond it.
constexpr float kReachGrowth = 50.0f;
}

void PlayerFollow::onUpdate() {
    engine::Animator* animator = mainModel ? characters::animatorOf(*mainModel) : nullptr;
    const char* flag = walkbool ? "walk" : "run";
    engine::Object* player = Player.get();
    if (!player) {
        if (Player.everSet() && !m_rested && animator) animator->setBool(flag, false);
        m_rested = Player.everSet();
        return;
    }
    m_rested = false;
    if (characters::distanceBetween(object(), *player) >= DetectDistance) DetectDistance += kReachGrowth;
    const float d = characters::distanceBetween(object(), *player);
    if (d > DetectDistance) return;
    if (animator) animator->setBool(flag, false);
    engine::Transform& t = transform();
    t.lookAt(player->transform().position());
    if (d >= static_cast<float>(MinDist)) {
        t.translate(t.forward() * (static_cast<float>(MoveSpeed) * world().time().deltaTime()));
        if (animator) animator->setBool(flag, true);
    }
}

}  // namespace game

using game::PlayerFollow;
VELMORRA_REGISTER(PlayerFollow) {
    VELMORRA_FIELD(Player);
    VELMORRA_FIELD(mainModel);
    VELMORRA_FIELD(MoveSpeed);
    VELMORRA_FIELD(MinDist);
    VELMORRA_FIELD(DetectDistance);
    VELMORRA_FIELD(walkbool);
}
