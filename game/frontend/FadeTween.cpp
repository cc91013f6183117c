#include "game/frontend/FadeTween.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "game/frontend/UiTweenOptions.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"

namespace game {

namespace {
engine::Graphic* graphicOf(engine::Component& c, bool& warned) {
    auto* graphic = c.getComponent<engine::Graphic>();
    if (!graphic && !warned) {
        engine::Log::warning("FadeTween on \"" + c.object().path() + "\": no Image or Text to fade");
        warned = true;
    }
    return graphic;
}
}  // namespace

void FadeTween::play() {
    auto* tweens = engine::TweenSystem::of(world());
    engine::Graphic* graphic = graphicOf(*this, m_warned);
    if (!tweens || !graphic) return;
    m_tweens.add(*tweens, tweens->alpha(*graphic, 1.0f, Time, uiTweenOptions(Delay, EaseType)));
}

// On the first activation this runs before onStart (see ScaleTween).
void FadeTween::onEnable() { play(); }

void FadeTween::onStart() {
    auto* tweens = engine::TweenSystem::of(world());
    engine::Graphic* graphic = graphicOf(*this, m_warned);
    if (!tweens || !graphic) return;
    // Through a tween of no length, like the fades themselves: startvalue is
    // written at this frame's tween step, in turn with the fades.
    m_tweens.add(*tweens, tweens->alpha(*graphic, startvalue, 0.0f, uiTweenOptions(0.0f, EaseType)));
    if (start) play();
}

void FadeTween::onDisable() {
    // A fade left running would go on brightening the hidden element, and the
    // next activation would start from wherever it had got to instead of from
    // startvalue. Only this component's own fades are stopped; other tweens of
    // the element are left alone.
    m_tweens.cancelAll(engine::TweenSystem::of(world()));
    if (engine::Graphic* graphic = graphicOf(*this, m_warned)) graphic->setAlpha(startvalue);
}

}  // namespace game

using game::FadeTween;
VELMORRA_REGISTER(FadeTween) {
    type.field("EaseType", &FadeTween::EaseType);
    type.field("Delay", &FadeTween::Delay);
    type.field("Time", &FadeTween::Time);
    type.field("startvalue", &FadeTween::startvalue);
    type.field("start", &FadeTween::start);
}
