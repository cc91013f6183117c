#pragma once
// Drives the animator of the player's visible model from the stick: the
// bool flags "walk", "run" and "idle" and the playback speed. Other
// components swap `mainModel` when the model changes and set `Not_run` to
// make a running player show a brisk walk instead.

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"

namespace game {

class PlayerAnimationC : public engine::Component {
public:
    bool b_Animator = true;  // false: the model is not animator-driven and this component does nothing
    float runMaxAnimationSpeed = 1.0f;
    engine::ObjectRef player;     // whose character mover says whether she is on the ground; own object when unset
    engine::ObjectRef mainModel;  // the model whose animator is driven; own object when unset
    engine::ObjectRef Handimage;  // a hint hidden once she walks forward; may be unset
    bool Not_run = false;
    float moveVertical = 0.0f;

    // The animator of mainModel plays at runMaxAnimationSpeed.
    void AnimationSpeedSet();

    void onStart() override;
    void onUpdate() override;

    // The animator of the current model, or null (with one warning per model) when it has none.
    engine::Animator* modelAnimator();

private:
    bool grounded();
    bool running() const;
    engine::ObjectRef m_warnedModel;
    bool m_warnedNoMover = false;
};

}  // namespace game
