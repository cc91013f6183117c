#include "game/vehicles/FuelHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/core/TriggerScript.h"
#include "game/player/PlayerAnimationC.h"

namespace game {

float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    if (!(maxSpeed >= 0.0f)) maxSpeed = std::numeric_limits<float>::infinity();
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float maxChange = maxSpeed * smoothTime;
    const float change = std::clamp(current - target, -maxChange, maxChange);
    const float goal = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = goal + (change + temp) * decay;
    // Never past the target: arriving there stops the motion.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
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
        char shown[32];
        std::snprintf(shown, sizeof shown, "%.1f", static_cast<double>(fuelamount));
        fueltxt->setText(shown);
        fuelbar->setFillAmount(targetamount != 0.0f ? fuelamount / targetamount : 0.0f);
        if (sound && own) own->setEnabled(true);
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
        if (auto* entry = gm.object().getComponent<TriggerScript>()) entry->StayinParking();
        else engine::Log::error("FuelHandler: the level controller has no TriggerScript to end the level with");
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
    type.field("fuelamount", &FuelHandler::fuelamount);
    type.field("targetamount", &FuelHandler::targetamount);
    type.field("vel", &FuelHandler::vel);
    type.field("Smoothnes", &FuelHandler::Smoothnes);
    type.field("speed", &FuelHandler::speed);
    type.field("ispressed", &FuelHandler::ispressed);
    type.field("fueltxt", &FuelHandler::fueltxt);
    type.field("fuelbar", &FuelHandler::fuelbar);
    type.field("gassbtn", &FuelHandler::gassbtn);
    type.field("onetime", &FuelHandler::onetime);
    type.field("playercamera", &FuelHandler::playercamera);
    type.field("Camera", &FuelHandler::Camera);
    type.field("userguide", &FuelHandler::userguide);
    type.field("sound", &FuelHandler::sound);
    type.field("chk", &FuelHandler::chk);
    type.field("onstamp", &FuelHandler::onstamp);
    type.field("stamp", &FuelHandler::stamp);
    type.method("OnPointerDown", &FuelHandler::OnPointerDown);
    type.method("OnPointerUp", &FuelHandler::OnPointerUp);
    type.method("complete", &FuelHandler::complete);
}
