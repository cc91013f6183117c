/*
 * Starts the race from a single trigger contact with the object tagged "Player". One handler does
 * all the immediate work: it raises the cover, moves the player and swaps two lists of objects.
 * Only the uncovering and the level's end are left to delayed calls, 1 s and 9 s later. m_started
 * and the disabled collider keep the race from starting twice.
 */
#include "game/tasks/family/RaceKids.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/scene3d/ParticleSystem.h"
#include "game/core/LevelCompletion.h"
#include "game/tasks/family/FamilyTaskSupport.h"

namespace game {

namespace {
constexpr float kCoverSeconds = 1.0f;
constexpr float kRaceSeconds = 9.0f;
constexpr std::size_t kRaceObjects = 5;
}  // namespace

void RaceKids::onTriggerEnter(const engine::Contact& other) {
    if (!other.compareTag("Player") || m_started) return;
    m_started = true;
    // The object that made the contact replaces whatever was set in Player before, and the lines
    // below move that object.
    Player = other.object;
    GM->FadeImage->object().setActive(true);
    if (auto* particles = getComponent<engine::ParticleSystem>()) particles->stop(false);
    // The first four children must exist, but a child without a particle system is skipped.
    for (std::size_t child = 0; child < 4; ++child)
        if (auto* particles = object().requireChild(child).getComponent<engine::ParticleSystem>()) particles->stop(false);
    require<engine::BoxCollider>().setEnabled(false);
    Player->transform().setPosition(PlayerKickPosition->transform().position());
    Player->transform().setRotation(PlayerKickPosition->transform().rotation());
    GM->Joystick->setActive(false);
    GM->invoke("FadeImageFalse", kCoverSeconds);
    if (NextParticle) NextParticle->setActive(true);
    // The two lists run in parallel: entries 0 to 4 of one come on as the same entries of the
    // other go off.
    for (std::size_t i = 0; i < kRaceObjects; ++i) {
        family::item(Onobject, i).setActive(true);
        family::item(OffObject, i).setActive(false);
    }
    completeLevelAfter(*this, kRaceSeconds);
}

}  // namespace game

using game::RaceKids;
VELMORRA_REGISTER(RaceKids) {
    VELMORRA_FIELD(GM);
    VELMORRA_FIELD(Player);
    VELMORRA_FIELD(PlayerKickPosition);
    VELMORRA_FIELD(NextParticle);
    VELMORRA_FIELD(Onobject);
    VELMORRA_FIELD(OffObject);
}
