/*
 * An entry by either accepted tag sets one animator flag and flips the two object lists, and a
 * delayed call clears the flags again. Both steps look the animator up through the same helper, so
 * they act on the same door.
 */
#include "game/checkpoints/scripts/OnOffEnv.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsEvents.h"

namespace game {

namespace {

constexpr float kDoorResetAfter = 4.0f;

engine::Animator& doorAnimator(const engine::Component& volume) {
    engine::Transform* parent = volume.transform().parent();
    // The door's animator sits on the volume's parent; a volume without one is a mis-authored scene.
    return parent ? parent->object().require<engine::Animator>() : volume.require<engine::Animator>();
}

}  // namespace

void OnOffEnv::onTriggerEnter(const engine::Contact& other) {
    if (!other.compareTag("Player") && !other.compareTag("AI_Bot")) return;
    // OpenDoor picks the one flag this volume raises; the lists below run on first and off second,
    // so an object in both ends up off.
    doorAnimator(*this).setBool(OpenDoor ? "Open" : "Close", true);
    for (const auto& o : OnObject) o->setActive(true);
    for (const auto& o : OffObject) o->setActive(false);
    invoke("DoorPosition", kDoorResetAfter);
}

// Clears both flags, so the reset need not know which one the entry raised.
void OnOffEnv::DoorPosition() {
    engine::Animator& animator = doorAnimator(*this);
    animator.setBool("Open", false);
    animator.setBool("Close", false);
}

}  // namespace game

using game::OnOffEnv;
VELMORRA_REGISTER(OnOffEnv) {
    VELMORRA_FIELD(OnObject);
    VELMORRA_FIELD(OffObject);
    VELMORRA_FIELD(OpenDoor);
    VELMORRA_METHOD(DoorPosition);
}
