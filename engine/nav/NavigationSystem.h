#pragma once
// The navigation of a World (engine system, order 200): the mesh built
// with Recast from the NavMeshSurfaces and NavMeshObstacles, and the agents,
// moved with DetourCrowd in the animate step.
//
// The mesh is built on demand: at the first agent update or path request
// after the surfaces or obstacles changed (a scene load, a level tree
// switched on). Building takes tens to hundreds of milliseconds for a town
// (docs/components-physics.md gives the figures), so it happens once per
// such change, never per frame.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/EngineSystem.h"
#include "engine/nav/NavMeshAgent.h"

namespace engine {

class World;
class NavMeshSurface;
class NavMeshObstacle;
struct NavImpl;

class NavigationSystem final : public EngineSystem {
public:
    static constexpr int kOrder = 200;

    explicit NavigationSystem(World& world);
    ~NavigationSystem() override;

    void animate(World& world, float dt, float unscaledDt) override;

    // Builds the mesh if the surfaces or obstacles changed; false when there is no walkable ground.
    bool ensureMesh();
    bool hasMesh() const;
    double lastBuildMilliseconds() const;
    int tileCount() const;
    int polygonCount() const;
    std::size_t agentCount() const;
    // Tiles built at once; 0 (the default): as many as the machine has cores, up to 8.
    void setBuildThreads(int threads);

    // Baked meshes (NavMeshSurface::BakedMesh). Off: always build (what the bake tool does).
    void setUseBakedMeshes(bool use);
    // The current mesh was loaded from a bake rather than built.
    bool meshWasBaked() const;
    // Builds the mesh afresh and writes it as the first surface's bake to
    // ROOT/navmesh/NAME.navmesh, recording `scene`; false with `error` set.
    bool bakeMesh(const std::filesystem::path& root, const std::string& scene, std::filesystem::path& written,
                  std::string& error);
    // The hash of what the surfaces hold now, and the first surface's bake name ("" for none).
    std::uint64_t sourceHash(std::string& bakeName);

    // The nearest point of the mesh within `maxDistance` of `near`.
    bool samplePosition(const glm::vec3& near, float maxDistance, glm::vec3& out);
    // A path's corners from `from` to `to` (both taken onto the mesh); false when there is none.
    bool findPath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners, bool* partial = nullptr);

    // Registration, from the components' enable and disable hooks.
    void add(NavMeshSurface& surface);
    void remove(NavMeshSurface& surface);
    void add(NavMeshObstacle& obstacle);
    void remove(NavMeshObstacle& obstacle);
    void add(NavMeshAgent& agent);
    void remove(NavMeshAgent& agent);

    // What NavMeshAgent asks of it.
    bool setDestination(NavMeshAgent& agent, const glm::vec3& target);
    void resetPath(NavMeshAgent& agent);
    bool warp(NavMeshAgent& agent, const glm::vec3& position);
    bool pathPending(const NavMeshAgent& agent) const;
    bool hasPath(const NavMeshAgent& agent) const;
    NavPathStatus pathStatus(const NavMeshAgent& agent) const;
    float remainingDistance(const NavMeshAgent& agent) const;
    glm::vec3 velocity(const NavMeshAgent& agent) const;
    bool isOnMesh(const NavMeshAgent& agent) const;

private:
    World& m_world;
    std::unique_ptr<NavImpl> m_impl;
};

}  // namespace engine
