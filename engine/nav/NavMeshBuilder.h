#pragma once
// Building a tiled Detour mesh from a triangle soup with Recast. Private to
// engine/nav: only this folder's .cpp files include it.

#include <cstddef>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

class dtNavMesh;

namespace engine {

struct NavBuildSettings {
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    float agentHeight = 1.8f;
    float agentRadius = 0.4f;
    float maxClimb = 0.4f;
    float maxSlope = 45.0f;
    int tileSize = 64;  // cells along a tile's side
    int threads = 0;    // tiles built at once; 0: as many as the machine has cores, up to 8
    bool operator==(const NavBuildSettings&) const = default;
};

// Triangles in world space.
struct NavGeometry {
    std::vector<float> verts;  // x, y, z
    std::vector<int> tris;     // three vertex indices each
    glm::vec3 bmin{0.0f}, bmax{0.0f};

    void addTriangleFan(const std::vector<glm::vec3>& ring, const glm::vec3& apex);
    void addBox(const glm::mat4& pose, const glm::vec3& half);
    // A capsule along the pose's Y axis (a sphere when `halfCylinder` is 0).
    void addCapsule(const glm::mat4& pose, float radius, float halfCylinder);
    std::size_t triangleCount() const { return tris.size() / 3; }
    void updateBounds();
};

// A region carved out of the mesh: a convex footprint on the ground plane and a height range.
struct NavObstacleShape {
    std::vector<glm::vec2> footprint;  // x, z, convex, counter-clockwise
    float minY = 0.0f, maxY = 0.0f;
    glm::vec2 min{0.0f}, max{0.0f};    // bounds of the footprint
};

struct NavBuildStats {
    int tiles = 0;
    int polygons = 0;
    double milliseconds = 0.0;
};

class NavMeshBuilder {
public:
    // A new mesh, or null when there is nothing walkable. Tiles are built in parallel.
    static dtNavMesh* build(const NavGeometry& geometry, const std::vector<NavObstacleShape>& obstacles,
                            const NavBuildSettings& settings, NavBuildStats& stats);
    // Builds the tiles again whose ground overlaps the given boxes (x, z) on a mesh made by build().
    static void rebuildTiles(dtNavMesh& mesh, const NavGeometry& geometry, const std::vector<NavObstacleShape>& obstacles,
                             const NavBuildSettings& settings, const std::vector<std::pair<glm::vec2, glm::vec2>>& areas,
                             NavBuildStats& stats);
    static void destroy(dtNavMesh* mesh);
};

}  // namespace engine
