/*
 * Keeps an enemy's clips as plain data and turns a clip asset into the name its model's Animation
 * plays it by. The free functions work on the model the caller hands in, not on the mainModel
 * field.
 */
#include "game/characters/EnemyAnimations.h"

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace game {

std::string EnemyAnimations::nameOf(const engine::AnimationClipAsset& clip) {
    return engine::AnimationClip::nameOf(clip.path);
}

namespace characters {

// Searched anew on each call, so a swapped model needs no cache reset; callers must expect null.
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
    VELMORRA_FIELD(mainModel);
    VELMORRA_FIELD(idle);
    VELMORRA_FIELD(walk);
    VELMORRA_FIELD(run);
    VELMORRA_FIELD(jump);
    VELMORRA_FIELD(die);
    VELMORRA_FIELD(attack);
}
