#include "game/frontend/MusicOn.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"

namespace game {

engine::Ref<MusicOn> MusicOn::instance;

void MusicOn::onCreate() {
    auto* source = getComponent<engine::AudioSource>();
    if (MusicOn* live = instance.get(); live && live != this) {
        // Silenced before its source starts, so the first player's music is the only one heard.
        if (source) source->setEnabled(false);
        world().destroy(object());
        return;
    }
    instance = this;
    if (!source) engine::Log::warning("MusicOn on \"" + object().path() + "\": no AudioSource to play the music on");
    // Applied before the source's own start when this component comes first on
    // its object, so music the player turned off never begins at all.
    apply();
    // Only a root object can be kept; a music player placed deeper is kept with its root.
    engine::Object* root = &object();
    while (root->transform().parent()) root = &root->transform().parent()->object();
    world().keepAcrossLoads(*root);
}

void MusicOn::onUpdate() {
    if (instance.get() == this) apply();
}

void MusicOn::apply() {
    auto& store = world().settings();
    float volume = store.getFloat("MusicVolume");
    // A volume outside 0..1 (a hand-edited store) plays as the nearest sensible one.
    if (!std::isfinite(volume)) volume = 0.0f;
    Musicvolume = std::clamp(volume, 0.0f, 1.0f);
    auto* source = getComponent<engine::AudioSource>();
    if (!source) return;
    source->Volume = Musicvolume;
    const bool on = store.getInt("MusicOnPref") == 0;
    if (source->enabled() != on) source->setEnabled(on);
}

}  // namespace game

using game::MusicOn;
VELMORRA_REGISTER(MusicOn) { type.field("Musicvolume", &MusicOn::Musicvolume); }
