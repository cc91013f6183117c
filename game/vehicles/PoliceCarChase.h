#pragma once
// On the getaway car, which an AI car controller drives along its route:
// each ram by the player's car costs it health, shown on a bar; when its
// health is gone it stops, rolls out and the level is won.
//
// A ram is one arrival of the player's car in the getaway car's volume: it
// counts once however long the cars stay in contact, and the next one counts
// only after the player's car has pulled away.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Image.h"

namespace engine {
class Collider;
}

namespace game {

class GameManager;

class PoliceCarChase : public engine::Component {
public:
    engine::Ref<GameManager> GM;
    bool b_Hit = true;
    engine::Ref<engine::Image> CarHealthBar;
    engine::Ref<engine::Image> CarBarBackground;  // may be unset
    float health = 100.0f;
    float MaxHealth = 100.0f;
    engine::ObjectRef endscene;

    void onTriggerEnter(const engine::Contact& other) override;
    void onTriggerExit(const engine::Contact& other) override;

    void TakeDamage(int damageAmount);

    bool won() const { return m_won; }

private:
    // The player's car's colliders now in the volume: a car with several touches and leaves as one.
    std::vector<engine::Ref<engine::Collider>> m_touching;
    bool m_won = false;
};

}  // namespace game
