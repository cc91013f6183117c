#include "game/cutscenes/Action_Camera.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/kits/FollowCamera.h"

namespace game {

namespace {
// The normalised straight blend of two turns, the short way round.
// Frame times add up with rounding: sixty frames of 1/60 s make a glide of one second.
constexpr float kTimeSlack = 1e-4f;

glm::quat nlerp(const glm::quat& a, glm::quat b, float t) {
    if (glm::dot(a, b) < 0.0f) b = -b;
    return glm::normalize(glm::quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                                    a.z + (b.z - a.z) * t));
}
}  // namespace

void Action_Camera::Lerp(engine::ObjectRef Startp, engine::ObjectRef finalp, float Time) {
    lerptime = Time;
    S = Startp;
    f = finalp;
    if (auto* follow = getComponent<engine::FollowCamera>()) follow->setEnabled(false);
    setEnabled(true);
    Lerping = true;
}

void Action_Camera::Back() {
    Lerping = true;
    Lerpingback = true;
}

float Action_Camera::progress() const {
    // A glide of no length is over as soon as it starts.
    if (!(lerptime > 0.0f)) return 1.0f;
    return std::clamp(timepassed / lerptime, 0.0f, 1.0f);
}

void Action_Camera::handBack() {
    if (auto* follow = getComponent<engine::FollowCamera>()) follow->setEnabled(true);
    setEnabled(false);
    timepassed = 0.0f;
    Lerping = false;
    Lerpingback = false;
}

void Action_Camera::onUpdate() {
    engine::Object* start = S.get();
    engine::Object* closeUp = f.get();
    if ((Lerping || Lerpingback) && (!start || !closeUp)) {
        // A placement gone mid-glide (its level was torn down): the follow camera takes over where it is.
        engine::Log::warning("Action_Camera on \"" + object().path() + "\": its " + (start ? "close-up" : "start") +
                             " placement is gone; the follow camera takes over");
        handBack();
        return;
    }
    const float dt = world().time().deltaTime();
    if (Lerping) {
        timepassed += dt;
        const float t = progress();
        transform().setPosition(glm::mix(start->transform().position(), closeUp->transform().position(), t));
        transform().setRotation(nlerp(start->transform().rotation(), closeUp->transform().rotation(), t));
        if (timepassed >= lerptime - kTimeSlack) {
            timepassed = 0.0f;
            Lerping = false;
            Lerpingback = true;
        }
    }
    if (Lerpingback) {
        timepassed += dt;
        engine::Log::debug("going_back");
        const float t = progress();
        transform().setPosition(glm::mix(transform().position(), start->transform().position(), t));
        transform().setRotation(nlerp(closeUp->transform().rotation(), start->transform().rotation(), t));
        if (timepassed >= lerptime - kTimeSlack) {
            engine::Log::debug("back_reached");
            handBack();
        }
    }
}

}  // namespace game

using game::Action_Camera;
VELMORRA_REGISTER(Action_Camera) {
    VELMORRA_FIELD(Lerping);
    VELMORRA_FIELD(Lerpingback);
    VELMORRA_FIELD(S);
    VELMORRA_FIELD(f);
    VELMORRA_FIELD(lerptime);
    VELMORRA_FIELD(timepassed);
    VELMORRA_METHOD(Back);
}
