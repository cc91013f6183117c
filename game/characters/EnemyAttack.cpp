/*
 * Each call of f_Attack is one complete blow: the attack clip, a ray, then damage and sound if the
 * ray meets a tagged target. The timing lies outside: chaseAndStrike reads `attackwait` and
 * decides when to call.
 */
#include "game/characters/EnemyAttack.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/characters/EnemyAnimations.h"
#include "game/characters/PlayerHealthBehaviour.h"

namespace game {

namespace {
// The strike leaves from about the height of a scorpion's sting.
constexpr float kStrikeHeight = 0.5f;
}  // namespace

void EnemyAttack::f_Attack() {
    auto* clips = getComponent<EnemyAnimations>();
    // Comes before the ray, so a blow that misses is still seen.
    if (clips && mainModel) characters::crossFadeTo(*mainModel, clips->attack);

    // Emptied first, so that without a physics system no target from an earlier blow remains in
    // `hit`.
    hit = engine::RaycastHit{};
    auto* physics = world().system<engine::PhysicsSystem>();
    const glm::vec3 origin = transform().position() + glm::vec3(0.0f, kStrikeHeight, 0.0f);
    if (!physics || !physics->raycast(origin, transform().forward(), static_cast<float>(hitRange), &hit)) return;
    engine::Object* struck = hit.object.get();
    if (!struck || !(struck->compareTag("Player") || struck->compareTag("Ally"))) return;
    if (auto* health = struck->getComponent<PlayerHealthBehaviour>()) health->TakeDamage(attackDamage);
    // Reached for a tagged target even when it has no PlayerHealthBehaviour, so the sound marks
    // contact rather than damage.
    if (AttackSound)
        if (auto* source = getComponent<engine::AudioSource>()) source->playOneShot(AttackSound, 1.0f);
}

void EnemyAttack::f_AttackWait() { attack = false; }

}  // namespace game

using game::EnemyAttack;
VELMORRA_REGISTER(EnemyAttack) {
    VELMORRA_FIELD(hitRange);
    VELMORRA_FIELD(AttackSound);
    VELMORRA_FIELD(attack);
    VELMORRA_FIELD(attackwait);
    VELMORRA_FIELD(attackDamage);
    VELMORRA_FIELD(mainModel);
    VELMORRA_METHOD(f_Attack);
    VELMORRA_METHOD(f_AttackWait);
}
