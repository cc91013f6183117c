/*
 * A press of "Fire1" settles the whole strike within one call: the ray is cast and the damage
 * given at once. What outlives the call is the `attack` flag, which AttackWait lowers after a
 * delay to allow the next strike.
 */
#include "game/characters/AttackBehaviour.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/characters/HealthBehaviour.h"

namespace game {

namespace {
constexpr float kStrikeHeight = 1.0f;
}

void AttackBehaviour::onUpdate() {
    if (world().input().buttonDown("Fire1") && !attack) Attack();
}

void AttackBehaviour::Attack() {
    attack = true;
    // Scheduled ahead of the early returns below, so a strike that meets nothing still ends. The
    // method is named by a string, so renaming AttackWait means changing it here too.
    invoke("AttackWait", attackwait);

    hit = engine::RaycastHit{};
    auto* physics = world().system<engine::PhysicsSystem>();
    const glm::vec3 origin = transform().position() + glm::vec3(0.0f, kStrikeHeight, 0.0f);
    if (!physics || !physics->raycast(origin, transform().forward(), static_cast<float>(hitRange), &hit)) return;
    engine::Object* struck = hit.object.get();
    if (!struck || !struck->compareTag("Enemy")) return;
    if (auto* health = struck->getComponent<HealthBehaviour>()) health->TakeDamage(attackDamage);
}

void AttackBehaviour::AttackWait() { attack = false; }

}  // namespace game

using game::AttackBehaviour;
VELMORRA_REGISTER(AttackBehaviour) {
    VELMORRA_FIELD(hitRange);
    VELMORRA_FIELD(attack);
    VELMORRA_FIELD(attackwait);
    VELMORRA_FIELD(attackDamage);
    VELMORRA_FIELD(Attacksound);
    VELMORRA_METHOD(Attack);
    VELMORRA_METHOD(AttackWait);
}
