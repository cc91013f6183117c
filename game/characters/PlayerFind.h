#pragma once
// A hostile creature that closes in on the player and strikes her (with its
// EnemyAnimations and EnemyAttack).

#include "engine/core/Component.h"
#include "game/characters/CharacterSupport.h"

namespace game {

class PlayerFind : public engine::Component {
public:
    engine::ObjectRef Player;
    engine::ObjectRef mainModel;
    int DetectDistance = 0;
    int MoveSpeed = 1;
    int MaxDist = 10;
    int MinDist = 2;
    float timer = 0.0f;
    bool AnimSpped = false;

    void onStart() override;
    void onUpdate() override;

private:
    characters::WarnOnce m_missingParts;
    bool m_rested = false;
};

}  // namespace game
