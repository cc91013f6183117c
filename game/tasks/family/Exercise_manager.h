#pragma once
// The workout: when its object comes on the screen fades and she stands on
// her exercise spot in front of the exercise camera with a hold button.
// Holding makes her exercise and fills the bar (8 s from empty; letting go
// keeps what was filled): squats first, then star jumps; the second full bar
// ends the level.

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace game {

class Exercise_manager : public engine::Component {
public:
    engine::ObjectRef Camera;
    engine::ObjectRef Exercise_point;
    engine::Ref<engine::Button> Exercise_btn;
    engine::ObjectRef Player;
    engine::Ref<engine::Animator> Anim;
    bool ispressed = false;
    bool squaat = false;
    bool staar = false;
    bool forpressndold = false;
    engine::Ref<engine::Image> fillimage;
    engine::Ref<engine::Image> pressandhold;
    engine::Ref<engine::Image> Bar;

    void onStart() override;
    void onUpdate() override;

    void Call_start();
    void OnPointerDown();
    void OnPointerUp();
    void check_progress();

private:
    bool m_done = false;
};

}  // namespace game
