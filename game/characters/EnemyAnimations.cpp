#include "game/characters/EnemyAnimations.h"

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace game {

std::string EnemyAnimations::nameOf(const engine::AnimationClipAsset& clip) {
    return engine::AnimationClip::nameOf(clip.path);
}

namespace characters {

engine::Animation* clipsOf(const engine::Object& model) {
    if (auto* own = model.getComponent<engine::Animation>()) return own;
    return model.getComponentInChildren<engine::Animation>(true);
}

void crossFadeTo(const engine::Object& model, const engine::AnimationClipAsset& clip) {
    if (clip.empty()) return;
    if (engine::Animation* clips = clipsOf(model)) clips->crossFade(EnemyAnimations::nameOf(clip));
}

}  // namespace characters

}  // namespace game

using game::EnemyAnimations;
VELMORRA_REGISTER(EnemyAnimations) {
    type.field("mainModel", &EnemyAnimations::mainModel);
    type.field("idle", &EnemyAnimations::idle);
    type.field("walk", &EnemyAnimations::walk);
    type.field("run", &EnemyAnimations::run);
    type.field("jump", &EnemyAnimations::jump);
    type.field("die", &EnemyAnimations::die);
    type.field("attack", &EnemyAnimations::attack);
}
