/*
 * Arrests a suspect in three timed steps. Contact brings up the button, or calls arrest_him
 * directly when there is none; arrest_him starts the fade, after_fade stops the suspect's Run and
 * plays the hands-up animation, and succes completes the level. The later steps are scheduled by
 * name, and the last comes about 1 + 1 = 2 s after the first.
 */
#include "game/tasks/police/arrest.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/scene3d/MeshRenderer.h"
#include "game/core/GameManager.h"
#include "game/core/LevelCompletion.h"
#include "game/tasks/police/Run.h"

namespace game {

namespace {
constexpr float kFadeCover = 1.0f;
constexpr float kHandsUpHeld = 1.0f;
}  // namespace

void arrest::onTriggerStay(const engine::Contact& other) {
    if (!other.compareTag("Player")) return;
    if (arrest_btn) {
        arrest_btn->setActive(true);
    } else if (onetime) {
        arrest_him();
        onetime = false;
    }
}

void arrest::onTriggerExit(const engine::Contact& other) {
    if (other.compareTag("Player") && arrest_btn) arrest_btn->setActive(false);
}

void arrest::arrest_him() {
    // The arrest runs once, however often the button is pressed while it plays.
    if (m_arresting) return;
    m_arresting = true;
    if (cylender) require<engine::MeshRenderer>().setEnabled(false);
    GameManager::Instance->ImageFade();
    invoke("after_fade", kFadeCover);
}

void arrest::after_fade() {
    engine::Transform* parent = transform().parent();
    // With updated set, the suspect is the parent of this component's object; without a parent it
    // falls back to the object itself.
    engine::Object& suspect = updated && parent ? parent->object() : object();
    auto& run = suspect.require<Run>();
    // Run fills agent in its onStart, so the suspect must have started before this.
    run.agent->setEnabled(false);
    run.setEnabled(false);
    run.Main_Model->require<engine::Animator>().play("Hands_up");
    if (!updated) require<engine::BoxCollider>().setEnabled(false);
    invoke("succes", kHandsUpHeld);
}

void arrest::succes() { completeLevel(*this); }

}  // namespace game

using game::arrest;
VELMORRA_REGISTER(arrest) {
    VELMORRA_FIELD(arrest_btn);
    VELMORRA_FIELD(updated);
    VELMORRA_FIELD(cylender);
    VELMORRA_METHOD(arrest_him);
    VELMORRA_METHOD(after_fade);
    VELMORRA_METHOD(succes);
}
