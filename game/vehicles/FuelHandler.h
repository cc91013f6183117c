#pragma once
// The fuel pump screen. Holding the pump button fills the tank: the amount
// moves smoothly towards a full tank, shown as a counter with one decimal
// and as a bar. A full tank hides the button, shows the stamp and, two
// seconds later, ends the level and closes the screen. The hint shows while
// the button is not held.

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

class FuelHandler : public engine::Component {
public:
    float fuelamount = 0.0f;
    float targetamount = 0.0f;
    float vel = 0.0f;
    float Smoothnes = 0.0f;
    float speed = 0.0f;
    bool ispressed = false;
    engine::Ref<engine::Text> fueltxt;
    engine::Ref<engine::Image> fuelbar;
    engine::Ref<engine::Button> gassbtn;
    bool onetime = false;
    bool playercamera = false;
    engine::ObjectRef Camera;
    engine::Ref<engine::Image> userguide;  // may be unset
    engine::AudioClipAsset sound;          // may be unset
    bool chk = true;
    bool onstamp = false;
    engine::ObjectRef stamp;

    void onUpdate() override;

    void OnPointerDown();
    void OnPointerUp();
    void complete();
};

// A tank this close to full (in the amount's own units) is full: the smoothing below closes in on its
// target without ever quite reaching it in floats, and the counter shows it full long before.
constexpr float kFullTank = 0.005f;

// Critically damped smoothing of `current` towards `target` (the classic game-engine "smooth damp"):
// `velocity` is kept between calls, the rate is held to `maxSpeed`, and the result never overshoots.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime);

}  // namespace game
