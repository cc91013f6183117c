/*
 * Catches characters that touch a trigger, by button for one tag and on contact for the other.
 * onTriggerEnter stores the character as ThiefPlayer, and the catch methods and ChangePosition
 * work on that reference, so it must be set before they run. f_CatchTheif freezes the thief, then
 * ends the level or schedules ChangePosition. f_CatchFamily disables a member and counts in the
 * static familymembers until the last catch ends the level.
 */
#include "game/tasks/police/ThiefCatch.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/kits/MinimapMarker.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/AwayFromPlayer.h"
#include "game/characters/RunFromPLayerAi.h"
#include "game/core/LevelCompletion.h"

namespace game {

int ThiefCatch::familymembers = 0;

namespace {

constexpr float kThiefEndsAfter = 0.5f;
constexpr float kFamilyEndsAfter = 1.0f;
constexpr float kMessageSeconds = 2.0f;
constexpr int kFamilySize = 3;
constexpr int kLastFamilyCatch = kFamilySize - 1;  // counted from 0: the third member

void placeAt(engine::Object& object, const engine::Object& place) {
    object.transform().setPosition(place.transform().position());
    object.transform().setRotation(place.transform().rotation());
}

}  // namespace

// A static keeps its value between levels, so it is zeroed here. Each volume does this, so all of
// them should have started before the first family catch.
void ThiefCatch::onStart() { familymembers = 0; }

void ThiefCatch::onTriggerEnter(const engine::Contact& other) {
    if (other.compareTag("Theif") && !m_thiefCaught) {
        ThiefPlayer = other.object;
        // One binding however often he comes and goes: a press catches him once.
        m_offer.offer(*this, CatchButton, &ThiefCatch::f_CatchTheif);
    }
    if (other.compareTag("Family")) {
        ThiefPlayer = other.object;
        f_CatchFamily();
    }
}

void ThiefCatch::onTriggerExit(const engine::Contact& other) {
    if (other.compareTag("Theif")) m_offer.withdraw(CatchButton, OnWithdraw::Unbind);
}

void ThiefCatch::f_CatchTheif() {
    if (m_thiefCaught) return;
    // Set before anything else and never cleared, so later thief contacts bring up no button.
    m_thiefCaught = true;
    m_offer.withdraw(CatchButton, OnWithdraw::Unbind);
    engine::Object& thief = *ThiefPlayer;
    thief.require<AwayFromPlayer>().setEnabled(false);
    thief.require<engine::BoxCollider>().setEnabled(false);
    thief.require<engine::Rigidbody>().setConstraints(engine::RigidbodyConstraints::FreezeAll);
    thief.require<engine::MinimapMarker>().setActive(false);
    // The children are found by position: 0 goes off and 1 comes on, so their order under the
    // thief matters.
    thief.requireChild(0).setActive(false);
    thief.requireChild(1).setActive(true);
    GameManage->ImageFade();
    if (Cylender) Cylender->setActive(false);
    if (endlevel) {
        completeLevelAfter(*this, kThiefEndsAfter);
    } else {
        // Under the same fade: he is led off and the chase goes on at the next marker.
        invoke("ChangePosition", kThiefEndsAfter);
    }
}

void ThiefCatch::f_CatchFamily() {
    engine::Object& member = *ThiefPlayer;
    // The collider doubles as the record of a catch, which is why it is switched off below.
    auto& collider = member.require<engine::BoxCollider>();
    // Caught already (by this volume or another): her collider is off, nothing more to count.
    if (!collider.enabled()) return;
    auto& runner = member.require<RunFromPLayerAi>();
    runner.agent->setStopped(true);
    runner.setEnabled(false);
    collider.setEnabled(false);

    member.requireChild(2).setActive(false);
    auto& animator = member.requireChild(0).require<engine::Animator>();
    animator.setBool("run", false);
    animator.setBool("walk", true);
    member.requireChild(1).setActive(false);
    member.require<engine::MinimapMarker>().setActive(false);

    // Tested before counting: at the third catch the tally is still 2. Message 0 is shown and the
    // tally stays at 2.
    if (familymembers == kLastFamilyCatch) {
        showtext(0);
        bar->object().setActive(false);
        completeLevelAfter(*this, kFamilyEndsAfter);
        return;
    }
    ++familymembers;
    // Counted from the shared tally, so two catching volumes show the same count down.
    num = kFamilySize - familymembers;
    // After the first catch the tally is 1, so 3 - 1 = 2 is shown; the second catch shows 1.
    showtext(num);
    number->setText(std::to_string(num));
}

void ThiefCatch::showtext(int index) {
    // at throws std::out_of_range on a bad index, so texts needs entries 0 to 2.
    texts.at(static_cast<std::size_t>(index))->setActive(true);
    startRoutine(hidetext());
}

engine::Routine ThiefCatch::hidetext() {
    co_await engine::waitSeconds(kMessageSeconds);
    for (std::size_t i = 0; i < 3; ++i) texts.at(i)->setActive(false);
}

void ThiefCatch::ChangePosition() {
    // Entry 0 is where the thief goes, entry 1 where this volume goes; both must be filled in when
    // endlevel is off.
    placeAt(*ThiefPlayer, *PosAfterCatch.at(0));
    placeAt(object(), *PosAfterCatch.at(1));
    NextParticle->setActive(true);
}

}  // namespace game

using game::ThiefCatch;
VELMORRA_REGISTER(ThiefCatch) {
    VELMORRA_FIELD(GameManage);
    VELMORRA_FIELD(NextParticle);
    VELMORRA_FIELD(PosAfterCatch);
    VELMORRA_FIELD(CatchButton);
    VELMORRA_FIELD(ThiefPlayer);
    VELMORRA_FIELD(bar);
    VELMORRA_FIELD(number);
    VELMORRA_FIELD(texts);
    VELMORRA_FIELD(Cylender);
    VELMORRA_FIELD(endlevel);
    VELMORRA_METHOD(f_CatchTheif);
    VELMORRA_METHOD(f_CatchFamily);
    VELMORRA_METHOD(ChangePosition);
    VELMORRA_METHOD(showtext);
}
