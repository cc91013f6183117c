#pragma once
// Pops an interface element in: each activation tweens its scale from Sscale
// to FScale (a ping-pong for ever with Loop), on unscaled time so it plays
// while the game is paused. Deactivation stops it and puts Sscale back, so
// the next activation pops again. With `start`, the element's first start
// plays it too.

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/kits/TweenEase.h"

namespace game {

class ScaleTween : public engine::Component {
public:
    engine::Ease EaseType = engine::Ease::Linear;
    float Delay = 0.0f;
    float Time = 0.5f;
    glm::vec3 Sscale{0.0f};
    glm::vec3 FScale{1.0f};
    bool Loop = false;
    bool start = false;

    void onEnable() override;
    void onStart() override;
    void onDisable() override;

private:
    void play();
};

}  // namespace game
