#pragma once
// Fades an interface element in: each activation tweens the alpha of its
// image (or text) to 1, on unscaled time. At start and on deactivation the
// alpha goes back to startvalue, so the next activation fades in again.

#include "engine/core/Component.h"
#include "engine/kits/TweenEase.h"
#include "engine/kits/TweenSystem.h"
#include "game/frontend/OwnTweens.h"

namespace game {

class FadeTween : public engine::Component {
public:
    engine::Ease EaseType = engine::Ease::Linear;
    float Delay = 0.0f;
    float Time = 0.5f;
    float startvalue = 0.0f;
    bool start = false;

    void onEnable() override;
    void onStart() override;
    void onDisable() override;

private:
    void play();
    OwnTweens m_tweens;
    bool m_warned = false;
};

}  // namespace game
