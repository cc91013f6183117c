#pragma once
// The player's (or an ally's) health: the hurt sound and the health bar, and
// at 0 her death body, the on-foot camera off and the failure popup.

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "game/core/GameManager.h"

namespace game {

class PlayerHealthBehaviour : public engine::Component {
public:
    float health = 100.0f;
    float MaxHealth = 100.0f;
    engine::Ref<engine::Image> HealthBar;
    engine::Ref<engine::Image> PlayerHealthBack;
    engine::TemplateAsset DeathBody;
    engine::Ref<GameManager> GM;
    engine::AudioClipAsset HurtSound;

    void onStart() override;
    void TakeDamage(int damageAmount);

    bool dead() const { return m_dead; }

private:
    void die();
    // She falls once: hits in the 0.2 s before her object goes change nothing,
    // so the failure popup opens once and one body is left.
    bool m_dead = false;
};

}  // namespace game
