/*
 * One pass over the scene's live particle systems keeps the closest one that has the Marker look,
 * is active and enabled, and is playing.
 */
#include "game/hud/NextMarker.h"

#include <limits>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/scene3d/Scene3DSystem.h"

namespace game {

engine::Object* nextMarker(engine::World& world, const glm::vec3& from) {
    engine::Object* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const auto& ref : engine::scene3d(world).liveParticleSystems()) {
        const engine::ParticleSystem* particles = ref.get();
        if (!particles || particles->Look != engine::ParticleLook::Marker) continue;
        if (!particles->isActiveAndEnabled() || !particles->isPlaying()) continue;
        const glm::vec3 at = particles->transform().position();
        const glm::vec2 apart(at.x - from.x, at.z - from.z);
        // The squared distance is enough to compare by: 3 m east and 4 m north gives 25, no root
        // taken.
        const float distance = glm::dot(apart, apart);
        // Of two equally near markers the first in the list wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &particles->object();
        }
    }
    return best;
}

}  // namespace game
