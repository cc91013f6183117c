#pragma once
// A character that reacts to the player close by: with an animator it backs
// away from her (the pickpocket keeping his distance); with clip-list
// animation it is a hostile creature that closes in and strikes.

#include "engine/core/Component.h"
#include "game/characters/CharacterSupport.h"

namespace game {

class AwayFromPlayer : public engine::Component {
public:
    engine::ObjectRef Player;
    engine::ObjectRef mainModel;
    int DetectDistance = 0;
    int MoveSpeed = 1;
    int MaxDist = 10;
    int MinDist = 2;
    float timer = 0.0f;
    bool AnimSpped = false;
    bool b_Animator = false;

    void onStart() override;
    void onUpdate() override;

private:
    void keepAway(engine::Object& player);
    characters::WarnOnce m_missingParts;
    bool m_rested = false;
};

}  // namespace game
