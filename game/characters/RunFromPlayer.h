#pragma once
// A character that faces the player while she is near and, once she comes
// closer than MinDist, runs (towards her, by its own mover as well).

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/physics/CharacterMover.h"
#include "game/characters/CharacterSupport.h"

namespace game {

class RunFromPlayer : public engine::Component {
public:
    engine::ObjectRef Player;
    engine::ObjectRef mainModel;
    int DetectDistance = 0;
    int MoveSpeed = 1;
    int MaxDist = 10;
    int MinDist = 2;
    bool AnimSpped = false;
    glm::vec3 moveDirection{0.0f, 0.0f, 1.0f};
    float gravity = 20.0f;
    engine::Ref<engine::CharacterMover> controller;

    void onStart() override;
    void onUpdate() override;

private:
    bool m_rested = false;
};

}  // namespace game
