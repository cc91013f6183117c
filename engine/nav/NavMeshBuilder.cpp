/*
 * Turns a triangle soup into a tiled Detour navigation mesh with Recast. NavGeometry collects
 * triangles whose winding shows Recast which side is the top; updateBounds() has to follow,
 * because gridFor() lays the tile grid from those bounds. build() sorts the triangles into tiles,
 * runs buildTile() for them on several threads and adds the results to the mesh on the calling
 * thread alone. rebuildTiles() goes the same way for chosen tiles of an existing mesh, and needs
 * the geometry and settings that mesh was made with so that both arrive at the same grid.
 */
#include "engine/nav/NavMeshBuilder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include <glm/gtc/constants.hpp>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

namespace engine {

// ---------------------------------------------------------------------------
// Geometry

namespace {

glm::vec3 apply(const glm::mat4& m, const glm::vec3& p) { return glm::vec3(m * glm::vec4(p, 1.0f)); }

// Adds a triangle wound so that Recast sees its outside (facing away from `inside`) as its top.
void addOriented(NavGeometry& g, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                 const glm::vec3& inside) {
    // The cross product points to the side from which a, b, c run counter-clockwise; if it points
    // back towards `inside`, b and c are swapped. Recast takes a triangle as walkable when this
    // normal points up steeply enough, so a floor wound the other way would be lost.
    const glm::vec3 n = glm::cross(b - a, c - a);
    const bool flip = glm::dot(n, (a + b + c) / 3.0f - inside) < 0.0f;
    // Vertices are not shared: with 12 stored (36 floats), `first` is 12 and the new triangle is
    // 12, 13, 14.
    const int first = int(g.verts.size() / 3);
    for (const glm::vec3* v : {&a, flip ? &c : &b, flip ? &b : &c}) {
        g.verts.push_back(v->x);
        g.verts.push_back(v->y);
        g.verts.push_back(v->z);
    }
    g.tris.push_back(first);
    g.tris.push_back(first + 1);
    g.tris.push_back(first + 2);
}

}  // namespace

// Adds the sides between the ring and the apex, without a base. The inner point lies halfway
// between the ring's average and the apex, so for a convex ring it is inside the solid and the
// sides can be turned away from it.
void NavGeometry::addTriangleFan(const std::vector<glm::vec3>& ring, const glm::vec3& apex) {
    glm::vec3 centre(0.0f);
    for (auto& p : ring) centre += p;
    centre = (centre / float(ring.size()) + apex) * 0.5f;
    for (std::size_t i = 0; i < ring.size(); ++i) addOriented(*this, ring[i], ring[(i + 1) % ring.size()], apex, centre);
}

void NavGeometry::addBox(const glm::mat4& pose, const glm::vec3& h) {
    glm::vec3 c[8];
    // Bit 0 of the index picks the side in x, bit 1 in y and bit 2 in z: corner 5 (binary 101) is
    // (+x, -y, +z). The face table below relies on this numbering.
    for (int i = 0; i < 8; ++i)
        c[i] = apply(pose, {(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    const glm::vec3 centre = apply(pose, glm::vec3(0.0f));
    // Each row walks round one face, so its corners 0, 1, 2 and 0, 2, 3 split the face in two. The
    // rows need no common winding, since addOriented() turns the triangles outwards.
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (auto& f : faces) {
        addOriented(*this, c[f[0]], c[f[1]], c[f[2]], centre);
        addOriented(*this, c[f[0]], c[f[2]], c[f[3]], centre);
    }
}

void NavGeometry::addCapsule(const glm::mat4& pose, float radius, float halfCylinder) {
    // A coarse latitude and longitude mesh: the walkable top is what matters.
    constexpr int kSegments = 12, kRings = 6;
    std::vector<std::vector<glm::vec3>> rings;
    for (int r = 0; r <= kRings; ++r) {
        // The angle goes from the top pole to the bottom one in steps of 30 degrees. Rings 0 to 3
        // are lifted by `halfCylinder` and rings 4 to 6 lowered by it, which parts the two
        // hemispheres.
        const float phi = glm::pi<float>() * float(r) / float(kRings);  // from the top
        const float y = std::cos(phi) * radius + (r <= kRings / 2 ? halfCylinder : -halfCylinder);
        const float across = std::sin(phi) * radius;
        std::vector<glm::vec3> ring;
        for (int s = 0; s < kSegments; ++s) {
            const float theta = glm::two_pi<float>() * float(s) / float(kSegments);
            ring.push_back(apply(pose, {std::cos(theta) * across, y, std::sin(theta) * across}));
        }
        rings.push_back(std::move(ring));
        // A sphere skips this, as a second equator in the same place would only add triangles
        // without area: it has 7 rings, a capsule 8.
        if (r == kRings / 2 && halfCylinder > 0.0f) {
            // The equator twice: the bottom of the cylinder.
            std::vector<glm::vec3> lower;
            for (int s = 0; s < kSegments; ++s) {
                const float theta = glm::two_pi<float>() * float(s) / float(kSegments);
                lower.push_back(apply(pose, {std::cos(theta) * radius, -halfCylinder, std::sin(theta) * radius}));
            }
            rings.push_back(std::move(lower));
        }
    }
    const glm::vec3 centre = apply(pose, glm::vec3(0.0f));
    for (std::size_t r = 0; r + 1 < rings.size(); ++r)
        for (int s = 0; s < kSegments; ++s) {
            const glm::vec3& a = rings[r][s];
            const glm::vec3& b = rings[r][(s + 1) % kSegments];
            const glm::vec3& c = rings[r + 1][(s + 1) % kSegments];
            const glm::vec3& d = rings[r + 1][s];
            // At a pole the ring shrinks to one point, so one triangle of each quad has no area
            // and is left out. A sphere thus gives 6 bands of 12 quads, 144 triangles, less 24 at
            // the poles: 120.
            if (glm::length(a - b) > 1e-6f) addOriented(*this, a, b, c, centre);
            if (glm::length(c - d) > 1e-6f) addOriented(*this, a, c, d, centre);
        }
}

// To be called after the last triangle is added, since the add methods leave the bounds alone.
// Without vertices the box has no size and sits at the origin.
void NavGeometry::updateBounds() {
    if (verts.empty()) {
        bmin = bmax = glm::vec3(0.0f);
        return;
    }
    bmin = bmax = {verts[0], verts[1], verts[2]};
    for (std::size_t i = 0; i < verts.size(); i += 3) {
        const glm::vec3 v(verts[i], verts[i + 1], verts[i + 2]);
        bmin = glm::min(bmin, v);
        bmax = glm::max(bmax, v);
    }
}

// ---------------------------------------------------------------------------
// Tiles

namespace {

// This deleter and the ones below pair each Recast object with its own free call, so buildTile()
// can return from a failed step without leaking.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Detour's query filter passes a polygon only if it shares a bit with the filter's include flags,
// so a polygon left with flags 0 cannot be walked on.
constexpr unsigned short kWalkableFlag = 1;

struct TileGrid {
    glm::vec3 origin{0.0f};
    float tileWorld = 0.0f;
    int width = 0, height = 0;
};

TileGrid gridFor(const NavGeometry& g, const NavBuildSettings& s) {
    TileGrid grid;
    grid.origin = g.bmin;
    grid.tileWorld = float(s.tileSize) * s.cellSize;
    // Rounded up to count the last, partly filled tile: with the default tiles of 12.8 m, ground
    // 30 m long gives 2.34 and so 3 tiles. Ground without any width still gets one.
    grid.width = std::max(1, int(std::ceil((g.bmax.x - g.bmin.x) / grid.tileWorld)));
    grid.height = std::max(1, int(std::ceil((g.bmax.z - g.bmin.z) / grid.tileWorld)));
    return grid;
}

rcConfig configFor(const NavBuildSettings& s) {
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Recast counts in cells, and the rounding is to the cautious side: headroom and radius up,
    // climb down. The defaults give 18 cells of headroom, 4 of climb and 2 of radius.
    cfg.walkableHeight = int(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = int(std::floor(s.maxClimb / s.cellHeight));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = int(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // Areas are in cells: isolated regions under 64 cells are dropped, and regions under 400 are
    // merged into a neighbour where that is possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tileSize;
    // The border lets erosion and region building see the ground beyond the tile's edge, so that
    // neighbouring tiles agree where they meet. By default it is 2 + 3 = 5 cells, which makes the
    // field 64 + 10 = 74 cells wide.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = s.cellSize * 6.0f;
    cfg.detailSampleMaxError = s.cellHeight;
    return cfg;
}

// A null `data` stands both for a tile without walkable ground and for a step that failed.
// Otherwise the buffer belongs to whoever receives it until a mesh takes it over.
struct TileData {
    unsigned char* data = nullptr;
    int size = 0;
    int polygons = 0;
};

// One tile of the mesh: Recast's pipeline from rasterising the triangles
// that reach the tile (with its border) to Detour's tile data.
TileData buildTile(const NavGeometry& g, const std::vector<int>& candidates, const std::vector<NavObstacleShape>& obstacles,
                   const NavBuildSettings& s, const TileGrid& grid, int tx, int ty) {
    TileData out;
    if (candidates.empty()) return out;
    rcContext ctx(false);
    rcConfig cfg = configFor(s);
    // The box is the tile plus its border on both sides: by default tile 0 reaches from 1 m before
    // the origin to 13.8 m past it. The heights come from the whole geometry instead of this tile,
    // so that neighbouring tiles round heights to the same steps.
    cfg.bmin[0] = grid.origin.x + float(tx) * grid.tileWorld - float(cfg.borderSize) * cfg.cs;
    // Just above a whole number of cells below the ground, so that surfaces at
    // whole cells (floors at 0, steps of 10 cm) are not rounded up a cell.
    cfg.bmin[1] = (std::floor(g.bmin.y / cfg.ch) - 10.0f) * cfg.ch + cfg.ch * 0.01f;
    cfg.bmin[2] = grid.origin.z + float(ty) * grid.tileWorld - float(cfg.borderSize) * cfg.cs;
    cfg.bmax[0] = grid.origin.x + float(tx + 1) * grid.tileWorld + float(cfg.borderSize) * cfg.cs;
    cfg.bmax[1] = g.bmax.y + 1.0f;
    cfg.bmax[2] = grid.origin.z + float(ty + 1) * grid.tileWorld + float(cfg.borderSize) * cfg.cs;

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return out;
    // Just the index list is cut down to this tile; the vertex array is passed whole, so the
    // indices hold as they are.
    std::vector<int> tris;
    tris.reserve(candidates.size() * 3);
    for (int t : candidates)
        for (int k = 0; k < 3; ++k) tris.push_back(g.tris[std::size_t(t) * 3 + std::size_t(k)]);
    const int ntris = int(candidates.size());
    const int nverts = int(g.verts.size() / 3);
    // Area 0 is Recast's null area, and the next call marks the triangles within the slope limit
    // as walkable. Steeper ones are rasterised too, because they still block the way and take up
    // headroom.
    std::vector<unsigned char> areas(std::size_t(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), nverts, tris.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, g.verts.data(), nverts, tris.data(), areas.data(), ntris, *solid, cfg.walkableClimb))
        return out;
    // The order matters: this filter makes low kerbs and steps walkable again and would undo the
    // ledge filter if it ran after it. The next two take away spans beside a drop deeper than the
    // climb and spans without the headroom to stand.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) return out;
    solid.reset();
    // Obstacles are carved before erosion, so agents keep their radius away from them too.
    for (const auto& o : obstacles) {
        // A footprint is flat, so its y is the world's z and is compared with element 2 of the
        // box. The box includes the border, since an obstacle just outside the tile still moves
        // the eroded edge inside it.
        if (o.max.x < cfg.bmin[0] || o.min.x > cfg.bmax[0] || o.max.y < cfg.bmin[2] || o.min.y > cfg.bmax[2]) continue;
        std::vector<float> poly;
        for (auto& p : o.footprint) {
            poly.push_back(p.x);
            poly.push_back(o.minY);
            poly.push_back(p.y);
        }
        rcMarkConvexPolyArea(&ctx, poly.data(), int(o.footprint.size()), o.minY, o.maxY, RC_NULL_AREA, *chf);
    }
    // Shrinks the walkable area by the agent's radius, so the mesh says where an agent's centre
    // may be and a path can be planned for a point.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return out;
    if (!rcBuildDistanceField(&ctx, *chf)) return out;
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return out;

    std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) return out;
    if (contours->nconts == 0) return out;
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) return out;
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return out;
    if (pmesh->npolys == 0) return out;

    for (int i = 0; i < pmesh->npolys; ++i) {
        // The flag is worked out from the area, so it has to be set before the area is changed to
        // 0.
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;
        if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->areas[i] = 0;
    }
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour wants these three in world units, unlike the cell counts in `cfg`.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    params.tileX = tx;
    params.tileY = ty;
    params.tileLayer = 0;
    // Recast has already drawn this box in by the border, and the vertices are relative to it. The
    // box in `cfg` would shift the tile by the border's width.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
        out = TileData{};
        return out;
    }
    out.polygons = pmesh->npolys;
    return out;
}

// The triangles that reach each tile (with the border), by tile index.
std::vector<std::vector<int>> binTriangles(const NavGeometry& g, const NavBuildSettings& s, const TileGrid& grid) {
    std::vector<std::vector<int>> bins(std::size_t(grid.width) * std::size_t(grid.height));
    const rcConfig cfg = configFor(s);
    const float border = float(cfg.borderSize) * cfg.cs;
    for (std::size_t t = 0; t < g.triangleCount(); ++t) {
        float minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
        for (int k = 0; k < 3; ++k) {
            const std::size_t v = std::size_t(g.tris[t * 3 + std::size_t(k)]) * 3;
            minX = std::min(minX, g.verts[v]);
            maxX = std::max(maxX, g.verts[v]);
            minZ = std::min(minZ, g.verts[v + 2]);
            maxZ = std::max(maxZ, g.verts[v + 2]);
        }
        // A triangle goes into each tile its bounding box touches once widened by the border. With
        // the origin at 0, one from x = 12.0 to 12.5 gives 11.0 / 12.8 = 0.86 and 13.5 / 12.8 =
        // 1.05, so tiles 0 and 1. Clamping keeps ground on the far edge in the last tile.
        const int x0 = std::clamp(int(std::floor((minX - border - grid.origin.x) / grid.tileWorld)), 0, grid.width - 1);
        const int x1 = std::clamp(int(std::floor((maxX + border - grid.origin.x) / grid.tileWorld)), 0, grid.width - 1);
        const int z0 = std::clamp(int(std::floor((minZ - border - grid.origin.z) / grid.tileWorld)), 0, grid.height - 1);
        const int z1 = std::clamp(int(std::floor((maxZ + border - grid.origin.z) / grid.tileWorld)), 0, grid.height - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) bins[std::size_t(z) * std::size_t(grid.width) + std::size_t(x)].push_back(int(t));
    }
    return bins;
}

// Spreads the highest set bit of v - 1 over the bits below it and adds one: 6 becomes 5 (101),
// then 7 (111), then 8. A power of two stays as it is.
unsigned nextPow2(unsigned v) {
    v--;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

unsigned ilog2(unsigned v) {
    unsigned r = 0;
    while (v >>= 1) ++r;
    return r;
}

// Builds the listed tiles, several at once; the results come back in the order asked.
std::vector<TileData> buildTiles(const NavGeometry& g, const std::vector<NavObstacleShape>& obstacles,
                                 const NavBuildSettings& s, const TileGrid& grid,
                                 const std::vector<std::vector<int>>& bins, const std::vector<std::pair<int, int>>& tiles) {
    // Sized up front, so the threads write to separate elements and the vector does not move under
    // them.
    std::vector<TileData> results(tiles.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // The atomic counter hands out each index once, so a thread that meets light tiles simply
        // takes more of them.
        for (std::size_t i = next++; i < tiles.size(); i = next++) {
            const auto [tx, ty] = tiles[i];
            results[i] = buildTile(g, bins[std::size_t(ty) * std::size_t(grid.width) + std::size_t(tx)], obstacles, s,
                                   grid, tx, ty);
        }
    };
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    // An explicit thread count is not held to 8, but neither way gives more workers than tiles.
    // With 16 cores and 6 tiles, 8 are wanted and 6 work.
    const std::size_t wanted = s.threads > 0 ? std::size_t(s.threads) : std::min<std::size_t>(hardware, 8);
    const std::size_t workers = std::min<std::size_t>(wanted, tiles.size());
    if (workers <= 1) {
        work();
        return results;
    }
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread works too. The joins must come before the return,
    // as the lambda refers to this function's locals.
    for (std::size_t i = 1; i < workers; ++i) threads.emplace_back(work);
    work();
    for (auto& t : threads) t.join();
    return results;
}

}  // namespace

dtNavMesh* NavMeshBuilder::build(const NavGeometry& g, const std::vector<NavObstacleShape>& obstacles,
                                 const NavBuildSettings& s, NavBuildStats& stats) {
    const auto start = std::chrono::steady_clock::now();
    stats = NavBuildStats{};
    if (g.triangleCount() == 0) return nullptr;
    const TileGrid grid = gridFor(g, s);
    // Tile and polygon numbers share 22 bits of a 32-bit polygon reference; the other 10 are the
    // fewest Detour accepts for the salt that tells a replaced tile from the one before. A grid of
    // 3 by 2 tiles rounds up to 8, which takes 3 bits and leaves 19 for polygons.
    const unsigned tileBits = std::min(ilog2(nextPow2(unsigned(grid.width * grid.height))), 14u);
    const unsigned polyBits = 22u - tileBits;

    dtNavMeshParams params{};
    params.orig[0] = grid.origin.x;
    params.orig[1] = grid.origin.y;
    params.orig[2] = grid.origin.z;
    params.tileWidth = grid.tileWorld;
    params.tileHeight = grid.tileWorld;
    params.maxTiles = int(1u << tileBits);
    params.maxPolys = int(1u << polyBits);
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        dtFreeNavMesh(mesh);
        return nullptr;
    }
    const auto bins = binTriangles(g, s, grid);
    std::vector<std::pair<int, int>> tiles;
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x) tiles.emplace_back(x, y);
    auto built = buildTiles(g, obstacles, s, grid, bins, tiles);
    for (auto& tile : built) {
        if (!tile.data) continue;
        // From a successful addTile on, the mesh owns the buffer and frees it; a refused buffer is
        // still ours.
        if (dtStatusFailed(mesh->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(tile.data);
            continue;
        }
        ++stats.tiles;
        stats.polygons += tile.polygons;
    }
    stats.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (stats.tiles == 0) {
        dtFreeNavMesh(mesh);
        return nullptr;
    }
    return mesh;
}

void NavMeshBuilder::rebuildTiles(dtNavMesh& mesh, const NavGeometry& g, const std::vector<NavObstacleShape>& obstacles,
                                  const NavBuildSettings& s, const std::vector<std::pair<glm::vec2, glm::vec2>>& areas,
                                  NavBuildStats& stats) {
    const auto start = std::chrono::steady_clock::now();
    stats = NavBuildStats{};
    const TileGrid grid = gridFor(g, s);
    const rcConfig cfg = configFor(s);
    const float border = float(cfg.borderSize) * cfg.cs;
    // A tile is listed once even where areas overlap, as the old and new places of an obstacle
    // that moved a little do.
    std::vector<std::pair<int, int>> tiles;
    for (auto& [lo, hi] : areas) {
        const int x0 = std::clamp(int(std::floor((lo.x - border - grid.origin.x) / grid.tileWorld)), 0, grid.width - 1);
        const int x1 = std::clamp(int(std::floor((hi.x + border - grid.origin.x) / grid.tileWorld)), 0, grid.width - 1);
        const int z0 = std::clamp(int(std::floor((lo.y - border - grid.origin.z) / grid.tileWorld)), 0, grid.height - 1);
        const int z1 = std::clamp(int(std::floor((hi.y + border - grid.origin.z) / grid.tileWorld)), 0, grid.height - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                if (std::find(tiles.begin(), tiles.end(), std::pair{x, z}) == tiles.end()) tiles.emplace_back(x, z);
    }
    const auto bins = binTriangles(g, s, grid);
    auto built = buildTiles(g, obstacles, s, grid, bins, tiles);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        // The old tile goes first, since Detour refuses a tile where one already stands. If the
        // new one has no data, the place stays empty, as when an obstacle covers all its ground.
        mesh.removeTile(mesh.getTileRefAt(tiles[i].first, tiles[i].second, 0), nullptr, nullptr);
        if (!built[i].data) continue;
        if (dtStatusFailed(mesh.addTile(built[i].data, built[i].size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(built[i].data);
            continue;
        }
        ++stats.tiles;
        stats.polygons += built[i].polygons;
    }
    stats.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void NavMeshBuilder::destroy(dtNavMesh* mesh) { dtFreeNavMesh(mesh); }

}  // namespace engine
