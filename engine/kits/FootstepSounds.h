#pragma once
// Footsteps for a walking character: a step sounds every `StepLength` metres
// it travels on the ground plane, alternating between the clips of the ground
// under its feet. Ground is hard (road, pavement, floor: `HardClips`) when a
// box mesh lies right under the feet in a material whose path holds one of
// `HardSurfaces`; anything else is soft (grass: `SoftClips`). Plays on the
// object's AudioSource. Jumps of more than `TeleportDistance` in one frame (a
// respawn, a level placing the player) make no step.
//
//   {"type": "FootstepSounds", "SoftClips": ["audio:sfx/step_grass_1", "audio:sfx/step_grass_2"],
//    "HardClips": ["audio:sfx/step_hard_1", "audio:sfx/step_hard_2"], "HardSurfaces": ["road"]}

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"

namespace engine {

class FootstepSounds : public Component {
public:
    std::vector<AudioClipAsset> SoftClips;
    std::vector<AudioClipAsset> HardClips;
    std::vector<std::string> HardSurfaces;
    float StepLength = 0.75f;
    float Volume = 0.6f;
    float TeleportDistance = 2.0f;

    // Whether the ground at a world point (the feet) is hard.
    bool hardGroundAt(const glm::vec3& feet);
    int stepsTaken() const { return m_steps; }

    void onEnable() override;
    void onUpdate() override;

private:
    glm::vec3 m_last{0.0f};
    bool m_placed = false;
    float m_travelled = 0.0f;
    int m_steps = 0;
};

}  // namespace engine
