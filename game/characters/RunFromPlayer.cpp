/*
 * Turns the character to face the player inside one range and moves it forward, with the run
 * animation on, inside a smaller one. onStart fetches the optional mover and passes the detection
 * range to a shared helper before the first update relies on it. When the player is gone, onUpdate
 * puts the character to rest and returns before any distance is measured.
 */
#include "game/characters/RunFromPlayer.h"

#include "engine/anim/Animation.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "game/characters/ChaseAndStrike.h"
#include "game/characters/EnemyAnimations.h"

namespace game {

namespace {
constexpr float kFastRunClip = 2.0f;
}

void RunFromPlayer::onStart() {
    controller = getComponent<engine::CharacterMover>();
    characters::raiseDetectDistance(DetectDistance, MaxDist);
}

void RunFromPlayer::onUpdate() {
    engine::Object* player = Player.get();
    if (!player) {
        if (Player.everSet()) characters::restWithoutPlayer(*this, mainModel, false, m_rested);
        return;
    }
    m_rested = false;
    // Null when there is no model or no animator on it; setRun then does nothing and the movement
    // still works.
    engine::Animator* animator = mainModel ? characters::animatorOf(*mainModel) : nullptr;
    auto setRun = [&](bool value) {
        if (animator) animator->setBool("run", value);
    };
    const float d = characters::distanceBetween(object(), *player);
    const float detect = static_cast<float>(DetectDistance);
    const float dt = world().time().deltaTime();
    engine::Transform& t = transform();

    if (d >= detect) setRun(false);
    // With DetectDistance 10 and MinDist 2, a player at 12 is ignored, at 5 or exactly 2 she is
    // only faced, and at 1.5 the character runs.
    if (d <= detect) {
        t.lookAt(player->transform().position());
        if (d >= static_cast<float>(MinDist)) {
            setRun(false);
        } else {
            // Uses the forward axis that lookAt has just set. Scaling by the frame time makes
            // MoveSpeed a rate per second: 3 over a 0.02 s frame is a step of 0.06.
            t.translate(t.forward() * (static_cast<float>(MoveSpeed) * dt));
            setRun(true);
            if (engine::CharacterMover* mover = controller.get()) mover->move(moveDirection * dt);
            // The speed-up needs the model, a named run clip and the clip player together; if one
            // is absent, the clip keeps its speed.
            if (AnimSpped && mainModel)
                if (auto* clips = getComponent<EnemyAnimations>(); clips && !clips->run.empty())
                    if (engine::Animation* a = characters::clipsOf(*mainModel))
                        a->setSpeed(EnemyAnimations::nameOf(clips->run), kFastRunClip);
        }
    }
    moveDirection.y -= gravity * dt;
}

}  // namespace game

using game::RunFromPlayer;
VELMORRA_REGISTER(RunFromPlayer) {
    VELMORRA_FIELD(Player);
    VELMORRA_FIELD(mainModel);
    VELMORRA_FIELD(DetectDistance);
    VELMORRA_FIELD(MoveSpeed);
    VELMORRA_FIELD(MaxDist);
    VELMORRA_FIELD(MinDist);
    VELMORRA_FIELD(AnimSpped);
    VELMORRA_FIELD(moveDirection);
    VELMORRA_FIELD(gravity);
    VELMORRA_FIELD(controller);
}
