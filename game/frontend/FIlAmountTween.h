#pragma once
// Fills a bar: each activation tweens the fill amount of its own image from
// startvalue to EndVAlue, on unscaled time. The bar starts empty and is
// emptied again on deactivation, so every showing fills it anew.

#include "engine/core/Component.h"
#include "engine/kits/TweenEase.h"
#include "engine/kits/TweenSystem.h"
#include "game/frontend/OwnTweens.h"

namespace game {

class FIlAmountTween : public engine::Component {
public:
    engine::Ease EaseType = engine::Ease::Linear;
    float Delay = 0.0f;
    float Time = 0.5f;
    float startvalue = 0.0f;
    float EndVAlue = 1.0f;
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
