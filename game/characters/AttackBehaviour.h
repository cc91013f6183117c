#pragma once
// The player's strike: a ray forward from her chest that hurts the enemy it
// meets. "Fire1" strikes; a press while the last strike is still under way
// (`attack`, for `attackwait` seconds) is not a second strike.

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/physics/PhysicsEvents.h"

namespace game {

class AttackBehaviour : public engine::Component {
public:
    int hitRange = 1;
    engine::RaycastHit hit;
    bool attack = false;
    float attackwait = 0.0f;
    int attackDamage = 0;
    engine::AudioClipAsset Attacksound;

    void onUpdate() override;

    void Attack();
    void AttackWait();
};

}  // namespace game
