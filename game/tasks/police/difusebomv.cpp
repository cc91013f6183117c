/*
 * Turns a held button into defusing progress. The pointer handlers only latch a flag; the
 * per-frame update reads it, adds the elapsed time to the clock image's fill and calls the
 * completion once that is full. The fill itself is the stored progress, so there is no separate
 * timer to keep in step. The completion is also registered by name, and its run-once flag guards
 * that route too.
 */
#include "game/tasks/police/difusebomv.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/core/LevelCompletion.h"
#include "game/player/PlayerAnimationC.h"

namespace game {

namespace {
constexpr float kFillPerSecond = 0.125f;  // a full timer takes 8 s of holding
}

void difusebomv::setDefusing(bool defusing) const {
    Velmorra->require<PlayerAnimationC>().mainModel->require<engine::Animator>().setBool("difuse", defusing);
}

void difusebomv::onStart() {
    setDefusing(true);
    Helper->transform().setPosition(helper_pos->transform().position());
    Helper->transform().setRotation(helper_pos->transform().rotation());
}

void difusebomv::OnPointerDown() { ispressed = true; }
void difusebomv::OnPointerUp() { ispressed = false; }

void difusebomv::onUpdate() {
    if (!ispressed) return;
    // The cap keeps a long last frame from passing 1: 0.99 plus a step of 0.02 is stored as 1.
    const float fill = std::min(1.0f, clock->fillAmount() + world().time().deltaTime() * kFillPerSecond);
    clock->setFillAmount(fill);
    if (fill >= 1.0f) complete();
}

void difusebomv::complete() {
    if (!onetime) return;
    setDefusing(false);
    // Cleared before the level is completed, so a second call arriving from then on returns at the
    // test above.
    onetime = false;
    if (clock) clock->object().setActive(false);
    if (auto* source = getComponent<engine::AudioSource>()) source->setEnabled(false);
    world().destroy(Bomb->requireChild(2));
    greenlight->setActive(true);
    completeLevel(*this);
    GameManager::Instance->Player->requireChild(0).setActive(true);
    camera->setActive(false);
    object().setActive(false);
}

}  // namespace game

using game::difusebomv;
VELMORRA_REGISTER(difusebomv) {
    VELMORRA_FIELD(Bomb);
    VELMORRA_FIELD(greenlight);
    VELMORRA_FIELD(onetime);
    VELMORRA_FIELD(camera);
    VELMORRA_FIELD(ispressed);
    VELMORRA_FIELD(clock);
    VELMORRA_FIELD(Velmorra);
    VELMORRA_FIELD(Helper);
    VELMORRA_FIELD(helper_pos);
    VELMORRA_METHOD(OnPointerDown);
    VELMORRA_METHOD(OnPointerUp);
    VELMORRA_METHOD(complete);
}
