/*
 * Takes hits until health is used up, then leaves the death body, reports to the QuestGame and
 * removes the object, in that order. The QuestGame is looked for on the object of the GameManager,
 * which is `GM` if set and otherwise the shared Instance.
 */
#include "game/characters/HealthBehaviour.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "game/characters/CharacterSupport.h"
#include "game/core/QuestGame.h"

namespace game {

namespace characters {
engine::Object* spawnDeathBody(const engine::Component& owner, const engine::TemplateAsset& body) {
    if (body.empty()) {
        engine::Log::warning(where(owner) + ": no DeathBody to leave behind");
        return nullptr;
    }
    engine::Object* copy = owner.world().instantiate(body.path);
    if (!copy) return nullptr;
    // Place and rotation are taken over from the owner; the scale stays the template's.
    copy->transform().setPosition(owner.transform().position());
    copy->transform().setRotation(owner.transform().rotation());
    return copy;
}
}  // namespace characters

void HealthBehaviour::onStart() {
    // Only a warning, because death is decided in TakeDamage alone; from health 0 even a hit of 0
    // damage kills.
    if (health <= 0)
        engine::Log::warning(characters::where(*this) + ": starts with health " + std::to_string(health) +
                             "; the first hit brings it down");
}

void HealthBehaviour::TakeDamage(int damageAmount) {
    if (m_dead) return;
    // Played before the damage is counted, so the killing hit is heard too.
    if (HurtSound)
        if (auto* source = getComponent<engine::AudioSource>()) source->playOneShot(HurtSound, 1.0f);
    health -= damageAmount;
    if (engine::Slider* bar = HealthBar.get()) {
        bar->object().setActive(true);
        // A hit of 30 on health 20 passes -10 to the bar; die() then sets it to 0 and hides it.
        bar->setValue(static_cast<float>(health));
    }
    if (health <= 0) die();
}

void HealthBehaviour::die() {
    m_dead = true;
    if (engine::Slider* bar = HealthBar.get()) {
        bar->setValue(0.0f);
        bar->object().setActive(false);
    }
    // The result is not needed: an enemy without a death body is still counted off and removed.
    characters::spawnDeathBody(*this, DeathBody);

    GameManager* gm = GM ? GM.get() : GameManager::Instance.get();
    QuestGame* quest = gm ? gm->object().getComponent<QuestGame>() : nullptr;
    if (quest) quest->RemaningEnemies();
    else engine::Log::warning(characters::where(*this) + ": no level controller with a QuestGame to count it off");
    world().destroy(object());
}

}  // namespace game

using game::HealthBehaviour;
VELMORRA_REGISTER(HealthBehaviour) {
    VELMORRA_FIELD(health);
    VELMORRA_FIELD(HealthBar);
    VELMORRA_FIELD(DeathBody);
    VELMORRA_FIELD(GM);
    VELMORRA_FIELD(HurtSound);
    VELMORRA_METHOD(TakeDamage);
}
