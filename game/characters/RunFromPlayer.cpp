#include "game/characters/RunFromPlayer.h"

#include "engine/anim/Animation.h"
#include "engine/core/Object.h"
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
    engine::Animator* animator = mainModel ? characters::animatorOf(*mainModel) : nullptr;
    auto setRun = [&](bool value) {
        if (animator) animator->setBool("run", value);
    };
    const float d = characters::distanceBetween(object(), *player);
    const float detect = static_cast<float>(DetectDistance);
    const float dt = world().time().deltaTime();
    engine::Transform& t = transform();

    if (d >= detect) setRun(false);
    if (d <= detect) {
        t.lookAt(player->transform().position());
        if (d >= static_cast<float>(MinDist)) {
            setRun(false);
        } else {
            t.translate(t.forward() * (static_cast<float>(MoveSpeed) * dt));
            setRun(true);
            if (engine::CharacterMover* mover = controller.get()) mover->move(moveDirection * dt);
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
    type.field("Player", &RunFromPlayer::Player);
    type.field("mainModel", &RunFromPlayer::mainModel);
    type.field("DetectDistance", &RunFromPlayer::DetectDistance);
    type.field("MoveSpeed", &RunFromPlayer::MoveSpeed);
    type.field("MaxDist", &RunFromPlayer::MaxDist);
    type.field("MinDist", &RunFromPlayer::MinDist);
    type.field("AnimSpped", &RunFromPlayer::AnimSpped);
    type.field("moveDirection", &RunFromPlayer::moveDirection);
    type.field("gravity", &RunFromPlayer::gravity);
    type.field("controller", &RunFromPlayer::controller);
}
