/*
 * Runs on two timers started in onStart: stopwater shuts off the shower's effects at 3.5 s, and
 * end follows at 4 s. end raises lerp, which lets onUpdate glide Item from the pose saved at start
 * to endp over totaltime seconds. It also binds the dress button to ItemChange, which swaps the
 * two item lists and completes the level through success.
 */
#include "game/tasks/family/AfterShower.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "game/core/LevelCompletion.h"

namespace game {

namespace {

constexpr float kWaterStops = 3.5f;
constexpr float kDressOffered = 4.0f;

// Negating a quaternion leaves its rotation unchanged, so a negative dot product is flipped to
// turn the short way round. The weighted sum is shorter than unit length between the ends and is
// scaled back; if it nearly vanishes, from is returned instead of dividing by zero.
glm::quat blendRotations(glm::quat from, glm::quat to, float t) {
    if (glm::dot(from, to) < 0.0f) to = -to;
    const glm::quat blended = from * (1.0f - t) + to * t;
    const float length = glm::length(blended);
    return length > 1e-6f ? blended / length : from;
}

}  // namespace

void AfterShower::onStart() {
    invoke("end", kDressOffered);
    invoke("stopwater", kWaterStops);
    // The glide is measured from this fixed pose; blending from Item's current pose each frame
    // would make its speed depend on the frame rate.
    startp = Item->transform().position();
    startr = Item->transform().rotation();
}

void AfterShower::stopwater() {
    water->setActive(false);
    cameraauido->require<engine::AudioSource>().setEnabled(false);
    smoke->setActive(false);
    light->setActive(false);
}

void AfterShower::end() {
    if (POS) {
        Player->transform().setPosition(POS->transform().position());
        Player->transform().setRotation(POS->transform().rotation());
    }
    if (GrabDress_btn) {
        GrabDress_btn->setActive(true);
        engine::Ref<AfterShower> self = this;
        GrabDress_btn->require<engine::Button>().OnClick.addListener(*this, [self] { self->ItemChange(); });
    }
    lerp = true;
}

void AfterShower::onUpdate() {
    // The frame that passes totaltime still runs, and its clamped t puts Item exactly on endp.
    // With totaltime 2, 1.9 s passed and a 0.2 s frame, 2.1 / 2 becomes 1; the next frame returns
    // here.
    if (!lerp || timepassed >= totaltime) return;
    timepassed += world().time().deltaTime();
    const float t = totaltime > 0.0f ? std::min(timepassed / totaltime, 1.0f) : 1.0f;
    const engine::Transform& end = endp->transform();
    Item->transform().setPosition(startp + (end.position() - startp) * t);
    Item->transform().setRotation(blendRotations(startr, end.rotation(), t));
}

void AfterShower::ItemChange() {
    // The dress is taken once; a second press ends nothing again.
    if (m_dressed) return;
    m_dressed = true;
    GrabDress_btn->setActive(false);
    // An object listed in both lists ends up inactive, because OffItems is applied last.
    for (const auto& o : OnItems) o->setActive(true);
    for (const auto& o : OffItems) o->setActive(false);
    success();
}

void AfterShower::success() { completeLevel(*this); }

}  // namespace game

using game::AfterShower;
VELMORRA_REGISTER(AfterShower) {
    VELMORRA_FIELD(OnItems);
    VELMORRA_FIELD(OffItems);
    VELMORRA_FIELD(Player);
    VELMORRA_FIELD(POS);
    VELMORRA_FIELD(GrabDress_btn);
    VELMORRA_FIELD(lerp);
    VELMORRA_FIELD(Item);
    VELMORRA_FIELD(startp);
    VELMORRA_FIELD(startr);
    VELMORRA_FIELD(endp);
    VELMORRA_FIELD(totaltime);
    VELMORRA_FIELD(timepassed);
    VELMORRA_FIELD(water);
    VELMORRA_FIELD(cameraauido);
    VELMORRA_FIELD(smoke);
    VELMORRA_FIELD(light);
    VELMORRA_METHOD(end);
    VELMORRA_METHOD(stopwater);
    VELMORRA_METHOD(ItemChange);
    VELMORRA_METHOD(success);
}
