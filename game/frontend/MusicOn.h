#pragma once
// The background music player. The first one made in a run is kept across
// every scene load and keeps playing; one brought by a later scene removes
// its own object. Every frame it follows the stored choices: "MusicVolume"
// for the volume and "MusicOnPref" (0 plays, anything else is off).

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class MusicOn : public engine::Component {
public:
    static engine::Ref<MusicOn> instance;
    static MusicOn* Instance() { return instance.get(); }

    float Musicvolume = 0.0f;

    void onCreate() override;
    void onUpdate() override;

private:
    void apply();
};

}  // namespace game
