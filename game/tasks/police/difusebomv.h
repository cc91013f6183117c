#pragma once
// The bomb: while this object is active the player crouches over it in her
// defusing pose and the helper officer stands at his post. Holding the hold
// button fills the timer; letting go stops it where it is. A full timer
// removes the bomb's part, lights the green lamp and ends the level.

#include "engine/core/Component.h"
#include "engine/ui/Image.h"

namespace game {

class difusebomv : public engine::Component {
public:
    engine::ObjectRef Bomb;
    engine::ObjectRef greenlight;
    bool onetime = false;  // the scene sets it; the completion runs once, while it is true
    engine::ObjectRef camera;
    bool ispressed = false;
    engine::Ref<engine::Image> clock;
    engine::ObjectRef Velmorra;
    engine::ObjectRef Helper;
    engine::ObjectRef helper_pos;

    void onStart() override;
    void onUpdate() override;

    void OnPointerDown();
    void OnPointerUp();
    void complete();

private:
    void setDefusing(bool defusing) const;
};

}  // namespace game
