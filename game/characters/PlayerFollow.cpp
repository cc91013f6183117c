#include "game/characters/PlayerFollow.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"
#include "game/characters/CharacterSupport.h"

namespace game {

namespace {
// How much farther the follower's reach grows each frame the player is beyond it.
constexpr float kReachGrowth = 50.0f;
// The way to her is asked again this often, or sooner when she has moved this far from its end.
constexpr float kReplanSeconds = 0.25f;
constexpr float kReplanMoved = 0.5f;
// A corner counts as reached this close (on the ground plane).
constexpr float kCornerReached = 0.15f;

float flatDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }
}  // namespace

glm::vec3 PlayerFollow::heading(const glm::vec3& from, const glm::vec3& to) {
    engine::NavigationSystem* nav = world().system<engine::NavigationSystem>();
    if (!nav) return to;
    m_wayAge += world().time().deltaTime();
    if (m_way.empty() || m_wayAge >= kReplanSeconds || flatDistance(m_wayGoal, to) > kReplanMoved) {
        m_wayAge = 0.0f;
        m_wayGoal = to;
        m_way.clear();
        std::vector<glm::vec3> corners;
        bool partial = false;
        // A way that stops short of her (she stands where the mesh does not reach him) would leave
        // him standing at its end for good: then he walks straight at her, as without a mesh.
        if (nav->findPath(from, to, corners, &partial) && !partial && corners.size() > 1)
            m_way.assign(corners.begin() + 1, corners.end());
    }
    while (m_way.size() > 1 && flatDistance(from, m_way.front()) < kCornerReached) m_way.erase(m_way.begin());
    // One leg left: the way is clear, so he faces her as he always has.
    if (m_way.size() <= 1) return to;
    // A corner on the way: level with him, so he turns without tipping.
    return {m_way.front().x, from.y, m_way.front().z};
}

void PlayerFollow::onUpdate() {
    engine::Animator* animator = mainModel ? characters::animatorOf(*mainModel) : nullptr;
    const char* flag = walkbool ? "walk" : "run";
    engine::Object* player = Player.get();
    if (!player) {
        if (Player.everSet() && !m_rested && animator) animator->setBool(flag, false);
        m_rested = Player.everSet();
        return;
    }
    m_rested = false;
    if (characters::distanceBetween(object(), *player) >= DetectDistance) DetectDistance += kReachGrowth;
    const float d = characters::distanceBetween(object(), *player);
    if (d > DetectDistance) return;
    if (animator) animator->setBool(flag, false);
    engine::Transform& t = transform();
    const glm::vec3 target = player->transform().position();
    t.lookAt(heading(t.position(), target));
    if (d >= static_cast<float>(MinDist)) {
        t.translate(t.forward() * (static_cast<float>(MoveSpeed) * world().time().deltaTime()));
        if (animator) animator->setBool(flag, true);
    }
}

}  // namespace game

using game::PlayerFollow;
VELMORRA_REGISTER(PlayerFollow) {
    VELMORRA_FIELD(Player);
    VELMORRA_FIELD(mainModel);
    VELMORRA_FIELD(MoveSpeed);
    VELMORRA_FIELD(MinDist);
    VELMORRA_FIELD(DetectDistance);
    VELMORRA_FIELD(walkbool);
}
