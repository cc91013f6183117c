/*
 * Turns holding a button into progress through two exercises. onStart covers the screen and
 * Call_start swaps the camera and places the player a second later. The pointer methods only
 * record whether the button is held; onUpdate reads that each frame to drive the animation and the
 * bar. A full bar goes to check_progress, which moves from squaat to staar and then completes the
 * level. Nothing here sets squaat, so its registered value decides where the workout begins.
 */
#include "game/tasks/family/Exercise_manager.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/core/LevelCompletion.h"
#include "game/player/PlayerMove.h"

namespace game {

namespace {
constexpr float kFadeCover = 1.0f;
constexpr float kFillPerSecond = 0.125f;  // a full bar takes 8 s of holding
}  // namespace

void Exercise_manager::onStart() {
    GameManager& gm = *GameManager::Instance;
    gm.HideGameGUI();
    gm.ImageFade();
    invoke("Call_start", kFadeCover);
    // The search through the children comes first; an animator on Player itself is demanded only
    // when that finds nothing.
    if (auto* animator = Player->getComponentInChildren<engine::Animator>(true)) Anim = animator;
    else Anim = &Player->require<engine::Animator>();
}

void Exercise_manager::Call_start() {
    GameManager& gm = *GameManager::Instance;
    gm.MainCamera->object().setActive(false);
    Camera->setActive(true);
    engine::Object& player = *gm.Player;
    player.require<PlayerMove>().setEnabled(false);
    player.transform().setPosition(Exercise_point->transform().position());
    player.transform().setRotation(Exercise_point->transform().rotation());
    Exercise_btn->object().setActive(true);
    Bar->object().setActive(true);
    // onUpdate already runs during the opening fade, so this flag keeps it from showing the hold
    // hint before the exercise view is ready.
    forpressndold = true;
}

void Exercise_manager::OnPointerDown() { ispressed = true; }
void Exercise_manager::OnPointerUp() { ispressed = false; }

void Exercise_manager::onUpdate() {
    // forpressndold stays true after the end, so without this return letting go would bring the
    // hint back over the finished level.
    if (m_done) return;
    if (ispressed) {
        pressandhold->object().setActive(false);
        // squaat wins if both flags are set. With neither set, holding hides the hint but fills
        // nothing.
        const char* flag = squaat ? "squat" : staar ? "starjump" : nullptr;
        if (!flag) return;
        Anim->setBool(flag, true);
        // Scaling by frame time makes the fill independent of the frame rate: a 0.08 s frame adds
        // 0.01, so 0.50 becomes 0.51. The cap keeps the last step from overshooting 1.
        const float fill = std::min(1.0f, fillimage->fillAmount() + world().time().deltaTime() * kFillPerSecond);
        fillimage->setFillAmount(fill);
        if (fill >= 1.0f) check_progress();
    } else {
        if (squaat) Anim->setBool("squat", false);
        else if (staar) Anim->setBool("starjump", false);
        if (forpressndold) pressandhold->object().setActive(true);
    }
}

void Exercise_manager::check_progress() {
    fillimage->setFillAmount(0.0f);
    // The else-if matters: the first branch sets staar, and a separate if would finish the star
    // jumps in the same call. If the button is still held, the next onUpdate starts the star jumps
    // without a new press.
    if (squaat) {
        squaat = false;
        Anim->setBool("squat", false);
        staar = true;
    } else if (staar) {
        staar = false;
        Anim->setBool("starjump", false);
        Exercise_btn->object().setActive(false);
        m_done = true;
        completeLevel(*this);
        Bar->object().setActive(false);
    }
}

}  // namespace game

using game::Exercise_manager;
VELMORRA_REGISTER(Exercise_manager) {
    VELMORRA_FIELD(Camera);
    VELMORRA_FIELD(Exercise_point);
    VELMORRA_FIELD(Exercise_btn);
    VELMORRA_FIELD(Player);
    VELMORRA_FIELD(Anim);
    VELMORRA_FIELD(ispressed);
    VELMORRA_FIELD(squaat);
    VELMORRA_FIELD(staar);
    VELMORRA_FIELD(forpressndold);
    VELMORRA_FIELD(fillimage);
    VELMORRA_FIELD(pressandhold);
    VELMORRA_FIELD(Bar);
    VELMORRA_METHOD(Call_start);
    VELMORRA_METHOD(OnPointerDown);
    VELMORRA_METHOD(OnPointerUp);
    VELMORRA_METHOD(check_progress);
}
