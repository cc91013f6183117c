/*
 * Turns the distance to the player into idling, closing in or striking, with the clips and the
 * blow taken from EnemyAnimations and EnemyAttack on the same object. No state is kept here: the
 * strike timer, the warning guard and the rested flag belong to the caller and are changed by
 * reference.
 */
#include "game/characters/ChaseAndStrike.h"

#include "engine/anim/Animation.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/characters/EnemyAnimations.h"
#include "game/characters/EnemyAttack.h"

namespace game::characters {

namespace {
constexpr float kFastRunClip = 2.0f;
}

void raiseDetectDistance(int& detectDistance, int maxDist) {
    // Against a maxDist of 10, a reach of 9 becomes 12, while 10 is kept.
    if (detectDistance < maxDist) detectDistance = maxDist + 2;
}

void chaseAndStrike(engine::Component& self, const Chaser& c, WarnOnce& missingParts) {
    engine::Object& player = c.player;
    auto* clips = self.getComponent<EnemyAnimations>();
    auto* strike = self.getComponent<EnemyAttack>();
    if (!clips || !strike) {
        missingParts.warn(self, "needs EnemyAnimations and EnemyAttack beside it; it does not chase");
        return;
    }
    engine::Object* model = c.mainModel.get();
    const float d = distanceBetween(self.object(), player);
    const float detect = static_cast<float>(c.detectDistance);
    const float dt = self.world().time().deltaTime();

    if (d >= detect && model) crossFadeTo(*model, clips->idle);
    if (d <= detect) {
        engine::Transform& t = self.transform();
        t.lookAt(player.transform().position());
        if (d > static_cast<float>(c.minDist)) {
            t.translate(t.forward() * (static_cast<float>(c.moveSpeed) * dt));
            if (model) {
                crossFadeTo(*model, clips->run);
                // The speed is set by clip name, so an unset run clip has to be ruled out here as
                // well; crossFadeTo checks only for itself.
                if (c.animSpped && !clips->run.empty())
                    if (engine::Animation* a = clipsOf(*model)) a->setSpeed(EnemyAnimations::nameOf(clips->run), kFastRunClip);
            }
        } else {
            // Time counts only within striking distance and is not reset when she steps away. With
            // attackwait 1, a count of 0.8 left from before means the next strike comes after
            // little more than 0.2 seconds.
            c.timer += dt;
            if (c.timer > strike->attackwait) {
                c.timer = 0.0f;
                if (model) crossFadeTo(*model, clips->attack);
                strike->f_Attack();
            }
        }
    }
}

void restWithoutPlayer(engine::Component& self, const engine::ObjectRef& mainModel, bool clipList, bool& rested) {
    if (rested) return;
    // Set before the model is looked up, so a missing model is not searched for again every frame.
    rested = true;
    engine::Object* model = mainModel.get();
    if (!model) return;
    if (clipList) {
        if (auto* clips = self.getComponent<EnemyAnimations>()) crossFadeTo(*model, clips->idle);
    } else if (engine::Animator* animator = animatorOf(*model)) {
        animator->setBool("run", false);
        if (animator->hasParameter("walk")) animator->setBool("walk", false);
    }
}

}  // namespace game::characters
