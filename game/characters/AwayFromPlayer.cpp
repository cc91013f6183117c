/*
 * Each frame with a live player runs one of two behaviours, chosen by b_Animator: keepAway, or the
 * shared chase step, which gets `timer` by reference so that its count lasts between frames. When
 * the player is gone the character is put to rest once, with m_rested as the guard. Both
 * behaviours measure against the DetectDistance that onStart may have raised.
 */
#include "game/characters/AwayFromPlayer.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterMover.h"
#include "game/characters/ChaseAndStrike.h"

namespace game {

void AwayFromPlayer::onStart() { characters::raiseDetectDistance(DetectDistance, MaxDist); }

void AwayFromPlayer::onUpdate() {
    engine::Object* player = Player.get();
    if (!player) {
        if (Player.everSet()) characters::restWithoutPlayer(*this, mainModel, !b_Animator, m_rested);
        return;
    }
    // Lowered while a player is present, so that losing her later puts the character to rest
    // again.
    m_rested = false;
    if (b_Animator) keepAway(*player);
    else
        characters::chaseAndStrike(*this, {*player, mainModel, DetectDistance, MoveSpeed, MinDist, AnimSpped, timer},
                                   m_missingParts);
}

void AwayFromPlayer::keepAway(engine::Object& player) {
    engine::Animator* animator = characters::animatorOf(*mainModel);
    auto setRun = [&](bool value) {
        if (animator) animator->setBool("run", value);
    };
    const float d = characters::distanceBetween(object(), player);
    const float detect = static_cast<float>(DetectDistance);
    if (d >= detect) setRun(false);
    if (d > detect) return;
    setRun(false);
    // With DetectDistance 12 and MaxDist 10 it stands at distance 11 and backs away at 9.
    if (d > static_cast<float>(MaxDist)) return;

    engine::Transform& t = transform();
    // She is faced only while she is on the ground, so a jump does not tip him over.
    auto* mover = player.getComponent<engine::CharacterMover>();
    if (mover && mover->isGrounded()) t.lookAt(player.transform().position());
    // It moves against its own forward, so it keeps facing her while it retreats.
    t.translate(-t.forward() * (static_cast<float>(MoveSpeed) * world().time().deltaTime()));
    // Upright again: facing along his own heading, level with the ground.
    glm::vec3 heading = t.forward();
    heading.y = 0.0f;
    // A heading that was almost vertical has next to no length once flattened and gives no
    // direction to look in, so the rotation is then left alone.
    if (glm::length(heading) > 1e-4f) t.lookAt(t.position() + heading);
    setRun(true);
}

}  // namespace game

using game::AwayFromPlayer;
VELMORRA_REGISTER(AwayFromPlayer) {
    VELMORRA_FIELD(Player);
    VELMORRA_FIELD(mainModel);
    VELMORRA_FIELD(DetectDistance);
    VELMORRA_FIELD(MoveSpeed);
    VELMORRA_FIELD(MaxDist);
    VELMORRA_FIELD(MinDist);
    VELMORRA_FIELD(timer);
    VELMORRA_FIELD(AnimSpped);
    VELMORRA_FIELD(b_Animator);
}
