#pragma once
// Slides an interface element: each activation tweens its anchored position
// to FPosition (x and y; a ping-pong for ever with `loop`), on unscaled time.
// The position it had at start is kept in Sposition, and deactivation snaps
// it back there and stops the slide.

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/kits/TweenEase.h"

namespace game {

class MoveTween : public engine::Component {
public:
    engine::Ease EaseType = engine::Ease::Linear;
    float Delay = 0.0f;
    float Time = 0.5f;
    glm::vec3 FPosition{0.0f};
    glm::vec3 Sposition{0.0f};  // recorded at start; the scene's value is never used
    bool onstart = false;
    bool loop = false;

    void onEnable() override;
    void onStart() override;
    void onDisable() override;

private:
    void play();
    // Brings the transform and the anchored position into step after a move of either.
    void settleLayout();
    bool m_recorded = false;
    bool m_warned = false;
};

}  // namespace game
