#pragma once
// The step the hostile characters share (PlayerFind, and AwayFromPlayer
// with clip-list models): idle while the player is far, close in while she
// is within reach of sight, strike every `attackwait` of their EnemyAttack
// once she is within MinDist.

#include "engine/core/Component.h"
#include "game/characters/CharacterSupport.h"

namespace game {

class EnemyAnimations;
class EnemyAttack;

namespace characters {

// What a chaser is set up with; the timer is its own and carries over between frames.
struct Chaser {
    engine::Object& player;
    const engine::ObjectRef& mainModel;
    int detectDistance;
    int moveSpeed;
    int minDist;
    bool animSpped;
    float& timer;
};

// One frame of the chase for `self` (which carries EnemyAnimations and EnemyAttack).
void chaseAndStrike(engine::Component& self, const Chaser& c, WarnOnce& missingParts);

// At start a reach of sight below MaxDist is raised to MaxDist + 2.
void raiseDetectDistance(int& detectDistance, int maxDist);

// The character rests where it is: its "run" flag down or its idle clip, once
// the player it reacts to is gone.
void restWithoutPlayer(engine::Component& self, const engine::ObjectRef& mainModel, bool clipList, bool& rested);

}  // namespace characters
}  // namespace game
