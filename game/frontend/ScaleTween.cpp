#include "game/frontend/ScaleTween.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "game/frontend/UiTweenOptions.h"
#include "engine/core/World.h"
#include "engine/kits/TweenSystem.h"

namespace game {

void ScaleTween::play() {
    auto* tweens = engine::TweenSystem::of(world());
    if (!tweens) return;
    tweens->scale(object(), FScale, Time, uiTweenOptions(Delay, EaseType, Loop));
}

// The very first activation runs this before onStart: that tween begins, then
// onStart puts Sscale back and (with `start`) adds a second one to the same
// target, which writes last and so is the one that shows.
void ScaleTween::onEnable() { play(); }

void ScaleTween::onStart() {
    transform().setLocalScale(Sscale);
    if (start) play();
}

void ScaleTween::onDisable() {
    if (auto* tweens = engine::TweenSystem::of(world())) tweens->cancelAll(object());
    transform().setLocalScale(Sscale);
}

}  // namespace game

using game::ScaleTween;
VELMORRA_REGISTER(ScaleTween) {
    type.field("EaseType", &ScaleTween::EaseType);
    type.field("Delay", &ScaleTween::Delay);
    type.field("Time", &ScaleTween::Time);
    type.field("Sscale", &ScaleTween::Sscale);
    type.field("FScale", &ScaleTween::FScale);
    type.field("Loop", &ScaleTween::Loop);
    type.field("start", &ScaleTween::start);
}
