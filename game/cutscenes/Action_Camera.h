#pragma once
// Close-ups of an action: takes the on-foot camera from the follow camera,
// glides it to a placement over `lerptime`, glides back over the same time
// and hands it to the follow camera again.

#include "engine/core/Component.h"

namespace game {

class Action_Camera : public engine::Component {
public:
    bool Lerping = false;
    bool Lerpingback = false;
    engine::ObjectRef S;
    engine::ObjectRef f;
    float lerptime = 0.0f;
    float timepassed = 0.0f;

    void onUpdate() override;

    // Starts a close-up from Startp to finalp, each glide taking Time seconds.
    void Lerp(engine::ObjectRef Startp, engine::ObjectRef finalp, float Time);
    // Both glides at once, each until it finishes.
    void Back();

private:
    float progress() const;
    void handBack();
};

}  // namespace game
