#pragma once
// A prisoner who follows the player, walking or running, and stops within
// MinDist of her. Its reach grows until it covers any distance.
//
// He has no body and moves by his own position, so on his own he would walk
// a straight line through any wall between them. Where the town has a
// navigation mesh he heads for the next corner of the mesh's way to her
// instead, round walls and through doorways; in the open the way is one
// straight leg and he faces her as before. Without a mesh, or with no way
// (or only one that stops short of her), he walks straight at her, so he is
// never left behind.

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace game {

class PlayerFollow : public engine::Component {
public:
    engine::ObjectRef Player;
    engine::ObjectRef mainModel;
    int MoveSpeed = 1;
    int MinDist = 2;
    float DetectDistance = 0.0f;
    bool walkbool = false;

    void onUpdate() override;

private:
    // Where he turns to this frame: the player, or the next corner of the way to her.
    glm::vec3 heading(const glm::vec3& from, const glm::vec3& to);

    bool m_rested = false;
    // The way to her, its corners after the first (where he stood), kept
    // between replans; it is asked again when it is stale or she moved on.
    std::vector<glm::vec3> m_way;
    glm::vec3 m_wayGoal{0.0f};
    float m_wayAge = 0.0f;
};

}  // namespace game
