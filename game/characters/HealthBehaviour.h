#pragma once
// An enemy's health: the hurt sound, its health bar, and at 0 its death body
// in its place and one enemy fewer for the level's QuestGame.

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/ui/Slider.h"
#include "game/core/GameManager.h"

namespace game {

class HealthBehaviour : public engine::Component {
public:
    int health = 100;
    engine::Ref<engine::Slider> HealthBar;
    engine::TemplateAsset DeathBody;
    engine::Ref<GameManager> GM;
    engine::AudioClipAsset HurtSound;

    void onStart() override;
    void TakeDamage(int damageAmount);

    bool dead() const { return m_dead; }

private:
    void die();
    // Set on the hit that kills: the object goes at the end of the frame, and
    // hits until then (two strikes in one frame) must not count it off again.
    bool m_dead = false;
};

namespace characters {
// A copy of a death body template where `where` stands, turned as it is; null (with a warning) without one.
engine::Object* spawnDeathBody(const engine::Component& owner, const engine::TemplateAsset& body);
}  // namespace characters

}  // namespace game
