#pragma once
// The clips an enemy plays, by name, on its model's clip-list animation.

#include <string>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"

namespace engine {
class Animation;
}

namespace game {

class EnemyAnimations : public engine::Component {
public:
    engine::ObjectRef mainModel;
    engine::AnimationClipAsset idle;
    engine::AnimationClipAsset walk;
    engine::AnimationClipAsset run;
    engine::AnimationClipAsset jump;
    engine::AnimationClipAsset die;
    engine::AnimationClipAsset attack;

    // The name a clip is played by ("clip:enemies/Scorpion_run" plays as "Scorpion_run").
    static std::string nameOf(const engine::AnimationClipAsset& clip);
};

namespace characters {
// The clip-list animation of a model: on the model, else below it.
engine::Animation* clipsOf(const engine::Object& model);
// Cross-fades the model to `clip`; an unset clip or a model without clips changes nothing.
void crossFadeTo(const engine::Object& model, const engine::AnimationClipAsset& clip);
}  // namespace characters

}  // namespace game
