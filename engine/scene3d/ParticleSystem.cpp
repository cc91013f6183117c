/*
 * Simulates a particle effect in steps driven from outside. `play` and `stop` only set flags and
 * counters; `simulate` then ages particles, eases the column's brightness, advances the cycle and
 * emits, in that order. Stopping ends emission but later steps still age what is alive and fade
 * the column. `m_playing` covers the whole run, while `m_emitting` can end earlier, when a
 * one-shot has used up its duration.
 */
#include "engine/scene3d/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/scene3d/Scene3DSystem.h"

namespace engine {

const std::vector<std::pair<std::string, ParticleLook>>& EnumNames<ParticleLook>::values() {
    static const std::vector<std::pair<std::string, ParticleLook>> names = {{"Sparks", ParticleLook::Sparks},
                                                                           {"Marker", ParticleLook::Marker}};
    return names;
}

namespace {
// How long the marker column takes to light up or go dark.
constexpr float kFadeSeconds = 0.25f;
}  // namespace

void ParticleSystem::onEnable() {
    scene3d(world()).add(*this);
    // Children are left out, since each one's own `PlayOnEnable` decides when it is enabled.
    if (PlayOnEnable) play(false);
}

void ParticleSystem::onDisable() {
    // An inactive effect shows nothing; the next activation starts afresh.
    m_playing = false;
    m_emitting = false;
    m_particles.clear();
    m_fade = 0.0f;
    scene3d(world()).remove(*this);
}

void ParticleSystem::play(bool withChildren) {
    // Only a fresh start reseeds and rewinds; calling this on a playing system leaves its cycle
    // alone. `m_fade` is not reset, so a restart during fade-out brightens from where it was.
    if (!m_playing) {
        m_random.seed(static_cast<std::uint32_t>(Seed) + 1u);
        m_time = 0.0f;
        m_pulseTime = 0.0f;
        m_emitDebt = 0.0;
    }
    m_playing = true;
    m_emitting = true;
    if (withChildren)
        for (ParticleSystem* child : object().getComponentsInChildren<ParticleSystem>(true))
            if (child != this) child->play(false);
}

void ParticleSystem::stop(bool withChildren, StopBehaviour behaviour) {
    m_playing = false;
    m_emitting = false;
    if (behaviour == StopBehaviour::StopEmittingAndClear) {
        m_particles.clear();
        m_fade = 0.0f;
    }
    if (withChildren)
        for (ParticleSystem* child : object().getComponentsInChildren<ParticleSystem>(true))
            if (child != this) child->stop(false, behaviour);
}

void ParticleSystem::clear(bool withChildren) {
    m_particles.clear();
    // While playing, the column stays lit and only the motes vanish; resetting the fade would make
    // it blink.
    if (!m_playing) m_fade = 0.0f;
    if (withChildren)
        for (ParticleSystem* child : object().getComponentsInChildren<ParticleSystem>(true))
            if (child != this) child->clear(false);
}

float ParticleSystem::glow() const {
    if (Look != ParticleLook::Marker) return 0.0f;
    const float period = PulsePeriod > 0.0f ? PulsePeriod : 1.0f;
    // Starts at the dim end of the pulse, peaks half a period in.
    const float wave = 0.5f - 0.5f * std::cos(glm::two_pi<float>() * m_pulseTime / period);
    return m_fade * (GlowMin + (GlowMax - GlowMin) * wave);
}

int ParticleSystem::capacity() const { return std::clamp(MaxParticles, 0, int(kMostParticles)); }

void ParticleSystem::emit() {
    // Returns before drawing random numbers. The caller has already paid the debt, so particles
    // refused at the limit are not made up for later.
    if (static_cast<int>(m_particles.size()) >= capacity()) return;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Particle p;
    // Varies by 20 percent either way, so 1.5 seconds gives 1.2 to 1.8. The floor of 0.01 keeps
    // the lifetime above zero for the division by it below.
    p.lifetime = std::max(StartLifetime, 0.01f) * (0.8f + 0.4f * unit(m_random));
    p.size = StartSize * (0.75f + 0.5f * unit(m_random));
    const float angle = glm::two_pi<float>() * unit(m_random);
    if (Look == ParticleLook::Marker) {
        // Motes rise inside the column, fast enough to reach its top within their life.
        const float radius = ColumnRadius * std::sqrt(unit(m_random));
        p.position = {std::cos(angle) * radius, 0.0f, std::sin(angle) * radius};
        // A 3 unit column and a 1.2 second life need at least 2.5 units per second, which
        // overrides the default speed of 1.
        p.velocity = {0.0f, std::max(StartSpeed, ColumnHeight / p.lifetime), 0.0f};
    } else {
        const float spread = 0.35f * unit(m_random);
        p.velocity = glm::vec3(std::cos(angle) * spread, 1.0f, std::sin(angle) * spread) * StartSpeed;
    }
    m_particles.push_back(p);
}

void ParticleSystem::simulate(float dt) {
    // A zero or negative step, as when time stands still, changes nothing.
    if (dt <= 0.0f) return;
    for (auto& p : m_particles) {
        p.age += dt;
        // Velocity changes before position, so this step's gravity already affects the move.
        p.velocity.y -= Gravity * dt;
        p.position += p.velocity * dt;
        // Motes that reach the top early wait there until their life ends.
        if (Look == ParticleLook::Marker) p.position.y = std::min(p.position.y, ColumnHeight);
    }
    // Dead particles go before emission, so their places can be refilled in the same step.
    m_particles.erase(std::remove_if(m_particles.begin(), m_particles.end(),
                                     [](const Particle& p) { return p.age >= p.lifetime; }),
                      m_particles.end());

    const float fadeStep = dt / kFadeSeconds;
    // At 60 steps a second each step moves the fade by about 0.067, so it completes in 15.
    m_fade = m_playing ? std::min(1.0f, m_fade + fadeStep) : std::max(0.0f, m_fade - fadeStep);
    if (!m_playing) return;

    m_pulseTime += dt;
    m_time += dt;
    const float duration = Duration > 0.0f ? Duration : 1.0f;
    if (m_time >= duration) {
        if (Loop) {
            // Keeping the remainder preserves the rhythm: 5.01 in a 5 second cycle continues at
            // 0.01.
            m_time = std::fmod(m_time, duration);
        } else {
            m_time = duration;
            // Playing goes on until the last particle dies. Emission is tested after this, so the
            // step that reaches the end emits nothing.
            m_emitting = false;
        }
    }
    if (m_emitting) {
        // Fractions carry over between steps: 12 per second at 60 steps adds 0.2 each time, giving
        // one particle every fifth step.
        m_emitDebt += static_cast<double>(EmissionRate) * dt;
        // Bound the catch-up after a long frame so one hitch cannot flood the system.
        m_emitDebt = std::min(m_emitDebt, static_cast<double>(capacity()));
        // The small allowance keeps 20 per second at 60 frames from coming out as 19.
        while (m_emitDebt >= 1.0 - 1e-6) {
            m_emitDebt -= 1.0;
            emit();
        }
    }
    // A burst that has finished emitting and whose particles are gone has finished playing.
    if (!Loop && !m_emitting && m_particles.empty()) m_playing = false;
}

VELMORRA_REGISTER(ParticleSystem) {
    type.field("Look", &ParticleSystem::Look);
    type.field("PlayOnEnable", &ParticleSystem::PlayOnEnable);
    type.field("Loop", &ParticleSystem::Loop);
    type.field("Duration", &ParticleSystem::Duration);
    // Both size the particle list, which holds up to MaxParticles and takes up to that many in one frame.
    type.field("EmissionRate", &ParticleSystem::EmissionRate, 0.0f, ParticleSystem::kMostParticles);
    type.field("StartLifetime", &ParticleSystem::StartLifetime);
    type.field("StartSpeed", &ParticleSystem::StartSpeed);
    type.field("StartSize", &ParticleSystem::StartSize);
    type.field("StartColour", &ParticleSystem::StartColour);
    // These limits apply to the registered field; `capacity()` clamps again for values assigned in
    // code.
    type.field("MaxParticles", &ParticleSystem::MaxParticles, 0, int(ParticleSystem::kMostParticles));
    type.field("Gravity", &ParticleSystem::Gravity);
    type.field("ColumnHeight", &ParticleSystem::ColumnHeight);
    type.field("ColumnRadius", &ParticleSystem::ColumnRadius);
    type.field("PulsePeriod", &ParticleSystem::PulsePeriod);
    type.field("GlowMin", &ParticleSystem::GlowMin);
    type.field("GlowMax", &ParticleSystem::GlowMax);
    type.field("Seed", &ParticleSystem::Seed);
}

}  // namespace engine
