#pragma once
// A particle effect. Two looks: "Sparks" (particles thrown up and falling
// back) and "Marker" (the checkpoint marker: a glowing column whose
// brightness pulses while motes rise through it). The simulation runs on
// game time, from a fixed seed, so a test sees the same particles each run.
//
// Play state: playing (emitting) → stopped (no new particles; those alive
// finish their lives, or are cleared at once). A system whose object is
// deactivated is stopped and cleared; with PlayOnEnable it starts again on
// the next activation, as a checkpoint marker switched on must glow.

#include <cstdint>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Colour.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace engine {

enum class ParticleLook { Sparks, Marker };

template <>
struct EnumNames<ParticleLook> {
    static const std::vector<std::pair<std::string, ParticleLook>>& values();
};

struct Particle {
    glm::vec3 position{0.0f};  // relative to the system's object, in world-aligned axes
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 0.1f;
};

class ParticleSystem : public Component {
public:
    // The most particles one system may hold, and emit per second; a marker needs a few dozen.
    static constexpr float kMostParticles = 10000.0f;

    ParticleLook Look = ParticleLook::Sparks;
    bool PlayOnEnable = true;
    bool Loop = true;
    float Duration = 5.0f;        // seconds of emission per cycle
    float EmissionRate = 12.0f;   // particles per second
    float StartLifetime = 1.5f;
    float StartSpeed = 1.0f;
    float StartSize = 0.15f;
    Colour StartColour{1.0f, 0.85f, 0.3f, 1.0f};
    int MaxParticles = 100;
    float Gravity = 0.0f;         // downward acceleration of sparks
    // The marker column.
    float ColumnHeight = 3.0f;
    float ColumnRadius = 0.6f;
    float PulsePeriod = 1.2f;     // seconds per glow cycle
    float GlowMin = 0.35f;
    float GlowMax = 1.0f;
    int Seed = 1;

    enum class StopBehaviour { StopEmitting, StopEmittingAndClear };

    void onEnable() override;
    void onDisable() override;
    // MaxParticles as it is used: within 0..kMostParticles even when code set it beyond.
    int capacity() const;

    // Starts (or keeps) emitting, and the systems below it when `withChildren`.
    void play(bool withChildren = true);
    // Stops emitting, here and below when `withChildren`.
    void stop(bool withChildren = true, StopBehaviour behaviour = StopBehaviour::StopEmitting);
    void clear(bool withChildren = true);
    // Playing: started and not stopped (a finished one-shot burst counts as stopped).
    bool isPlaying() const { return m_playing; }
    bool isEmitting() const { return m_playing && m_emitting; }
    // Playing or still showing particles.
    bool isAlive() const { return m_playing || !m_particles.empty() || m_fade > 0.0f; }
    std::size_t particleCount() const { return m_particles.size(); }
    const std::vector<Particle>& particles() const { return m_particles; }
    // Seconds into the current cycle.
    float time() const { return m_time; }
    // The marker column's brightness now, 0 (dark) to GlowMax; 0 for sparks.
    float glow() const;

    // One step of the simulation (the system calls this on game time).
    void simulate(float dt);

private:
    void emit();
    std::minstd_rand m_random{1};
    std::vector<Particle> m_particles;
    bool m_playing = false;
    bool m_emitting = false;
    float m_time = 0.0f;
    float m_pulseTime = 0.0f;
    double m_emitDebt = 0.0;
    float m_fade = 0.0f;  // the column's visibility, eased in on play and out after a stop
};

}  // namespace engine
