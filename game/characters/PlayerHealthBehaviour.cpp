/*
 * Hits lower the health and redraw the bar until nothing is left, then one death sequence hides
 * the bar, leaves a body, fails the level and removes the object. TakeDamage is the way in, and it
 * reaches die once at most, because die sets the flag that TakeDamage tests first. onStart only
 * reports unusable settings and corrects none of them.
 */
#include "game/characters/PlayerHealthBehaviour.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "game/characters/CharacterSupport.h"
#include "game/characters/HealthBehaviour.h"

namespace game {

namespace {
constexpr float kRemoveAfter = 0.2f;
}

void PlayerHealthBehaviour::onStart() {
    // Written as a negated comparison so that a NaN MaxHealth is reported as well; a plain test
    // for zero or less would let it through.
    if (!(MaxHealth > 0.0f))
        engine::Log::warning(characters::where(*this) + ": MaxHealth " + std::to_string(MaxHealth) +
                             " cannot fill a bar; the bar shows empty");
    if (health <= 0.0f)
        engine::Log::warning(characters::where(*this) + ": starts with health " + std::to_string(health) +
                             "; the first hit is fatal");
}

void PlayerHealthBehaviour::TakeDamage(int damageAmount) {
    if (m_dead) return;
    // Played before the health is lowered, so the fatal hit is heard too.
    if (HurtSound)
        if (auto* source = getComponent<engine::AudioSource>()) source->playOneShot(HurtSound, 1.0f);
    health -= static_cast<float>(damageAmount);
    if (engine::Image* back = PlayerHealthBack.get()) back->object().setActive(true);
    if (engine::Image* bar = HealthBar.get()) {
        // A hit of 25 on 100 health with MaxHealth 100 gives 0.75. A MaxHealth of zero or less
        // never reaches the division, and the finite test turns a NaN or infinite health into an
        // empty bar.
        const float fill = MaxHealth > 0.0f ? health / MaxHealth : 0.0f;
        bar->setFillAmount(std::isfinite(fill) ? fill : 0.0f);
    }
    if (health <= 0.0f) die();
}

void PlayerHealthBehaviour::die() {
    m_dead = true;
    if (PlayerHealthBack) {
        if (engine::Image* bar = HealthBar.get()) {
            bar->setFillAmount(0.0f);
            bar->object().setActive(false);
        }
    }
    characters::spawnDeathBody(*this, DeathBody);

    // A controller set on this component wins; the shared Instance is the fallback when GM is
    // unset.
    GameManager* gm = GM ? GM.get() : GameManager::Instance.get();
    if (!gm) {
        engine::Log::warning(characters::where(*this) + ": no level controller to fail the level");
    } else {
        if (gm->TimeBool) gm->TimeBool = false;
        if (engine::Camera* camera = gm->MainCamera.get()) camera->object().setActive(false);
        gm->ShowFailedBox();
    }
    world().destroy(object(), kRemoveAfter);
}

}  // namespace game

using game::PlayerHealthBehaviour;
VELMORRA_REGISTER(PlayerHealthBehaviour) {
    VELMORRA_FIELD(health);
    VELMORRA_FIELD(MaxHealth);
    VELMORRA_FIELD(HealthBar);
    VELMORRA_FIELD(PlayerHealthBack);
    VELMORRA_FIELD(DeathBody);
    VELMORRA_FIELD(GM);
    VELMORRA_FIELD(HurtSound);
    VELMORRA_METHOD(TakeDamage);
}
