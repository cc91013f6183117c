#pragma once
// An enemy's strike: a short ray forward from its middle that hurts the
// player or an ally it meets. The chasers decide when it strikes.

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/physics/PhysicsEvents.h"

namespace game {

class EnemyAttack : public engine::Component {
public:
    int hitRange = 1;
    engine::RaycastHit hit;
    engine::AudioClipAsset AttackSound;
    bool attack = false;
    float attackwait = 0.0f;
    int attackDamage = 0;
    engine::ObjectRef mainModel;

    void f_Attack();
    void f_AttackWait();
};

}  // namespace game
