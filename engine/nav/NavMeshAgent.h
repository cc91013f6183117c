#pragma once
// Walks its object along paths on the navigation mesh. Give it a
// destination; the navigation system (in the animate step) plans the path,
// steers around other agents, and moves and turns the object. It slows to
// stop `StoppingDistance` short of the destination (gently, with
// `AutoBraking`; without it, it runs on at full speed and then brakes).
//
// An agent with no mesh under it stays where it is with a warning; a
// destination off the mesh is taken to the nearest point of the mesh within
// a few metres, or refused with a warning.

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

enum class NavPathStatus { None, Complete, Partial };

class NavMeshAgent : public Component {
public:
    float Speed = 3.5f;          // metres per second
    float AngularSpeed = 120.0f; // degrees per second the object turns towards its motion
    float Acceleration = 8.0f;   // metres per second squared
    float StoppingDistance = 0.0f;
    bool AutoBraking = true;
    float Radius = 0.5f;
    float Height = 2.0f;
    bool UpdateRotation = true;

    void onEnable() override;
    void onDisable() override;

    // Plans a path to `target`; false (with a warning) when the agent is not
    // on the mesh or the target is nowhere near it.
    bool setDestination(const glm::vec3& target);
    glm::vec3 destination() const { return m_destination; }
    bool isStopped() const { return m_stopped; }
    // A stopped agent brakes and waits, keeping its path.
    void setStopped(bool stopped) { m_stopped = stopped; }
    void resetPath();
    // Puts the agent somewhere else at once (onto the mesh); false when that is off the mesh.
    bool warp(const glm::vec3& position);

    bool pathPending() const;
    bool hasPath() const;
    NavPathStatus pathStatus() const;
    // Along the path to its end; 0 without a destination, infinity while the path is pending.
    float remainingDistance() const;
    glm::vec3 velocity() const;
    bool isOnNavMesh() const;

private:
    friend class NavigationSystem;
    friend struct NavImpl;
    int m_crowdIndex = -1;
    bool m_hasDestination = false;
    bool m_stopped = false;
    bool m_warnedOffMesh = false;
    bool m_warnedNoMesh = false;
    glm::vec3 m_destination{0.0f};
    glm::vec3 m_written{0.0f};  // the position last written to the transform
    bool m_hasWritten = false;
    // The full path length is worked out every few frames; in between the agent's travel is taken off.
    mutable std::uint64_t m_remainingFrame = ~std::uint64_t(0);
    mutable float m_remaining = 0.0f;
    mutable glm::vec3 m_remainingFrom{0.0f};
};

}  // namespace engine
