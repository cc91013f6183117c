/*
 * Eases a fuel amount towards its target while a button is held and runs the finish once when the
 * two meet. The pointer callbacks only set ispressed; onUpdate reads it, advances fuelamount
 * through smoothDamp with vel carried from frame to frame, and refreshes the text, bar, sound and
 * hint. The finish needs onetime to be true beforehand and clears it. It then schedules complete
 * by name, which ends the level if chk is still set and deactivates this object.
 */
#include "game/vehicles/FuelHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/core/LevelCompletion.h"
#include "game/player/PlayerAnimationC.h"

namespace game {

float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime) {
    // The floor keeps the division below finite when the smoothing time is zero, which is the
    // default of Smoothnes.
    smoothTime = std::max(0.0001f, smoothTime);
    if (!(maxSpeed >= 0.0f)) maxSpeed = std::numeric_limits<float>::infinity();
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float maxChange = maxSpeed * smoothTime;
    // Limiting the distance limits the speed: with maxSpeed 2 and smoothTime 1, a gap of 10 is
    // treated as a gap of 2, and goal becomes a nearer point on the way.
    const float change = std::clamp(current - target, -maxChange, maxChange);
    const float goal = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = goal + (change + temp) * decay;
    // Never past the target: arriving there stops the motion.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        // The floor on deltaTime avoids 0 / 0 in a frame of zero length.
        velocity = (output - target) / std::max(deltaTime, 1e-6f);
    }
    return output;
}

void FuelHandler::OnPointerDown() { ispressed = true; }
void FuelHandler::OnPointerUp() { ispressed = false; }

void FuelHandler::onUpdate() {
    auto* own = object().getComponent<engine::AudioSource>();
    if (ispressed) {
        fuelamount = smoothDamp(fuelamount, targetamount, vel, Smoothnes, speed, world().time().deltaTime());
        // Without this the bar would creep towards 1 for ever and the task never end.
        if (std::abs(targetamount - fuelamount) <= kFullTank) fuelamount = targetamount;
        char shown[32];
        std::snprintf(shown, sizeof shown, "%.1f", static_cast<double>(fuelamount));
        fueltxt->setText(shown);
        fuelbar->setFillAmount(targetamount != 0.0f ? fuelamount / targetamount : 0.0f);
        if (sound && own) own->setEnabled(true);
        // The exact comparison works because the snap above makes both operands of the division
        // equal. A target of 0 gives a fill of 0, so it does not finish.
        if (fuelbar->fillAmount() == 1.0f && onetime) {
            onetime = false;
            if (own) own->setEnabled(false);
            gassbtn->object().setActive(false);
            // A hidden button sends no release: the pump stops here rather than humming on.
            ispressed = false;
            invoke("complete", 2.0f);
            if (onstamp) stamp->setActive(true);
        }
    } else if (sound && own) {
        own->setEnabled(false);
    }
    if (userguide) userguide->object().setActive(!ispressed);
}

void FuelHandler::complete() {
    onetime = false;
    GameManager& gm = *GameManager::Instance;
    if (chk) {
        chk = false;
        completeLevel(*this);
    }
    if (playercamera) gm.Player->transform().child(0)->object().setActive(true);
    if (auto* animation = gm.Player->getComponent<PlayerAnimationC>(); animation && animation->mainModel)
        if (auto* animator = animation->mainModel->getComponent<engine::Animator>()) animator->setBool("scanend", true);
    Camera->setActive(false);
    object().setActive(false);
}

}  // namespace game

using game::FuelHandler;
VELMORRA_REGISTER(FuelHandler) {
    VELMORRA_FIELD(fuelamount);
    VELMORRA_FIELD(targetamount);
    VELMORRA_FIELD(vel);
    VELMORRA_FIELD(Smoothnes);
    VELMORRA_FIELD(speed);
    VELMORRA_FIELD(ispressed);
    VELMORRA_FIELD(fueltxt);
    VELMORRA_FIELD(fuelbar);
    VELMORRA_FIELD(gassbtn);
    VELMORRA_FIELD(onetime);
    VELMORRA_FIELD(playercamera);
    VELMORRA_FIELD(Camera);
    VELMORRA_FIELD(userguide);
    VELMORRA_FIELD(sound);
    VELMORRA_FIELD(chk);
    VELMORRA_FIELD(onstamp);
    VELMORRA_FIELD(stamp);
    VELMORRA_METHOD(OnPointerDown);
    VELMORRA_METHOD(OnPointerUp);
    VELMORRA_METHOD(complete);
}
