/*
 * Animates the fill of an image while the component is enabled. Enabling queues a fill tween,
 * starting empties the image and queues another if the start flag is set, and disabling cancels
 * the queued tweens before emptying the image again. The tweens are recorded in m_tweens so that
 * disabling can find them, and a missing image is logged once per component and otherwise ignored.
 */
#include "game/frontend/FIlAmountTween.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "game/frontend/UiTweenOptions.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"

namespace game {

namespace {
engine::Image* imageOf(engine::Component& c, bool& warned) {
    auto* image = c.getComponent<engine::Image>();
    if (!image && !warned) {
        engine::Log::warning("FIlAmountTween on \"" + c.object().path() + "\": no Image to fill");
        warned = true;
    }
    return image;
}
}  // namespace

void FIlAmountTween::play() {
    auto* tweens = engine::TweenSystem::of(world());
    engine::Image* image = imageOf(*this, m_warned);
    if (!tweens || !image) return;
    // The callback holds a Ref and looks the image up at each step, so an image destroyed during
    // the fill is skipped instead of being written through a dangling pointer.
    m_tweens.add(*tweens, tweens->value(
        *this, startvalue, EndVAlue, Time,
        [bar = engine::Ref<engine::Image>(image)](float v) {
            if (engine::Image* fill = bar.get()) fill->setFillAmount(v);
        },
        uiTweenOptions(Delay, EaseType)));
}

void FIlAmountTween::onEnable() { play(); }

void FIlAmountTween::onStart() {
    if (engine::Image* image = imageOf(*this, m_warned)) image->setFillAmount(0.0f);
    if (start) play();
}

void FIlAmountTween::onDisable() {
    // As with the fade: a fill left running would refill the hidden bar, which
    // would then show part-full the next time it appears.
    m_tweens.cancelAll(engine::TweenSystem::of(world()));
    if (engine::Image* image = imageOf(*this, m_warned)) image->setFillAmount(0.0f);
}

}  // namespace game

using game::FIlAmountTween;
VELMORRA_REGISTER(FIlAmountTween) {
    type.field("EaseType", &FIlAmountTween::EaseType);
    type.field("Delay", &FIlAmountTween::Delay);
    type.field("Time", &FIlAmountTween::Time);
    type.field("startvalue", &FIlAmountTween::startvalue);
    type.field("EndVAlue", &FIlAmountTween::EndVAlue);
    type.field("start", &FIlAmountTween::start);
}
