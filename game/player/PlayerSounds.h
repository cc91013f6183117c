#pragma once
// Two clips other components play on the player's audio source when she is
// hurt or strikes. Nothing of its own happens here.

#include "engine/core/Asset.h"
#include "engine/core/Component.h"

namespace game {

class PlayerSounds : public engine::Component {
public:
    engine::AudioClipAsset HurtSound;
    engine::AudioClipAsset AttackSound;
};

}  // namespace game
