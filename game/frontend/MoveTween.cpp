#include "game/frontend/MoveTween.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "game/frontend/UiTweenOptions.h"
#include "engine/core/World.h"
#include "engine/kits/TweenSystem.h"
#include "engine/ui/RectTransform.h"

namespace game {

void MoveTween::settleLayout() {
    // Laying the element out now makes its transform and anchored position
    // agree, whichever of the two was changed last.
    if (auto* rect = getComponent<engine::RectTransform>()) rect->rect();
}

void MoveTween::play() {
    auto* rect = getComponent<engine::RectTransform>();
    if (!rect) {
        if (!m_warned)
            engine::Log::warning("MoveTween on \"" + object().path() + "\": no RectTransform to slide");
        m_warned = true;
        return;
    }
    if (auto* tweens = engine::TweenSystem::of(world()))
        tweens->anchoredPosition(*rect, glm::vec2(FPosition), Time, uiTweenOptions(Delay, EaseType, loop));
}

void MoveTween::onEnable() { play(); }

void MoveTween::onStart() {
    settleLayout();
    Sposition = transform().localPosition();
    m_recorded = true;
    if (onstart) play();
}

void MoveTween::onDisable() {
    // Before its first start there is no recorded place to go back to; it stays as authored.
    if (m_recorded) {
        transform().setLocalPosition(Sposition);
        settleLayout();
    }
    if (auto* tweens = engine::TweenSystem::of(world())) tweens->cancelAll(object());
}

}  // namespace game

using game::MoveTween;
VELMORRA_REGISTER(MoveTween) {
    type.field("EaseType", &MoveTween::EaseType);
    type.field("Delay", &MoveTween::Delay);
    type.field("Time", &MoveTween::Time);
    type.field("FPosition", &MoveTween::FPosition);
    type.field("Sposition", &MoveTween::Sposition);
    type.field("onstart", &MoveTween::onstart);
    type.field("loop", &MoveTween::loop);
}
