/*
 * Keeps one navigation mesh in step with a world's surfaces and obstacles and walks the agents
 * over it with a Detour crowd. Queries that need the mesh go through ensureMesh(), which rebuilds
 * everything when `dirty` is set and otherwise rebuilds just the tiles under changed obstacles.
 * animate() does this first, then passes each agent's settings to the crowd, steps the crowd and
 * writes the positions back to the transforms. An agent is tied to the crowd by `m_crowdIndex`,
 * which is -1 outside it and has to be reset whenever the crowd is freed.
 */
#include "engine/nav/NavigationSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "engine/assets/AssetFiles.h"
#include "engine/assets/AssetRegistry.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/nav/NavBake.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// The variable exists for its initialiser, which registers the system's factory during static
// initialisation.
const bool registered = registerSystem(NavigationSystem::kOrder, [](World& w) -> std::unique_ptr<EngineSystem> {
    return std::make_unique<NavigationSystem>(w);
});

// How far a destination or an agent may be from the mesh and still be taken onto it.
constexpr float kSnapExtents[3] = {4.0f, 4.0f, 4.0f};
// The most nodes one search may open. A search that runs out ends with the best partial path it
// has.
constexpr int kQueryNodes = 2048;
constexpr int kMaxStraightPath = 256;

bool finiteVec(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string where(const Component& c) { return c.typeName() + " on \"" + c.object().path() + "\""; }

// A very large float takes some 40 characters, so three of them can exceed the buffer; snprintf
// then cuts the text short.
std::string text(const glm::vec3& v) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", double(v.x), double(v.y), double(v.z));
    return buffer;
}

// Corners are compared by index, which works because footprint() starts its hull at the smallest x
// and goes round in a fixed direction. The tolerance of 0.1 mm keeps rounding from causing
// rebuilds.
bool samePolygon(const NavObstacleShape& a, const NavObstacleShape& b) {
    if (a.footprint.size() != b.footprint.size() || std::abs(a.minY - b.minY) > 1e-4f || std::abs(a.maxY - b.maxY) > 1e-4f)
        return false;
    for (std::size_t i = 0; i < a.footprint.size(); ++i)
        if (glm::length(a.footprint[i] - b.footprint[i]) > 1e-4f) return false;
    return true;
}

}  // namespace

struct NavImpl {
    explicit NavImpl(World& w) : world(w) {}
    ~NavImpl() { clear(); }

    World& world;
    std::vector<Ref<NavMeshSurface>> surfaces;
    std::vector<Ref<NavMeshObstacle>> obstacles;
    std::vector<Ref<NavMeshAgent>> agents;
    // Set when surfaces change or the mesh must not be used as it is. Starting out true makes the
    // first use build the mesh.
    bool dirty = true;

    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    int crowdCapacity = 0;
    // The largest agent radius the crowd was made for; a bigger agent needs a new crowd.
    float crowdRadius = 0.0f;
    dtQueryFilter filter;

    NavGeometry geometry;
    NavBuildSettings settings;
    // The obstacles as carved into the current mesh. refreshObstacles() compares them with the
    // live ones to find what changed.
    std::vector<std::pair<Ref<NavMeshObstacle>, NavObstacleShape>> builtObstacles;
    NavBuildStats stats;
    bool warnedNoGround = false;
    int buildThreads = 0;
    bool useBakes = true;
    bool baked = false;       // the mesh came from a bake
    std::string bakeName;     // the first live surface's BakedMesh

    // Frees the crowd and the query before the mesh, since both point into it. The agents' indices
    // are reset first, as they would otherwise refer to slots of a crowd that is gone.
    void clear() {
        for (auto& a : agents)
            if (NavMeshAgent* agent = a.get()) agent->m_crowdIndex = -1;
        if (crowd) dtFreeCrowd(crowd);
        if (query) dtFreeNavMeshQuery(query);
        if (mesh) NavMeshBuilder::destroy(mesh);
        crowd = nullptr;
        query = nullptr;
        mesh = nullptr;
        crowdCapacity = 0;
    }

    // --- Building -----------------------------------------------------------

    std::vector<std::pair<Ref<NavMeshObstacle>, NavObstacleShape>> currentObstacles() const {
        std::vector<std::pair<Ref<NavMeshObstacle>, NavObstacleShape>> out;
        for (const auto& ref : obstacles) {
            NavMeshObstacle* o = ref.get();
            if (!o || !o->isActiveAndEnabled()) continue;
            NavObstacleShape shape;
            // An obstacle without a usable footprint carves nothing. If it had one before, its
            // absence from this list counts as a removal and the ground under it comes back.
            if (!o->footprint(shape.footprint, shape.minY, shape.maxY)) continue;
            shape.min = shape.max = shape.footprint.front();
            for (auto& p : shape.footprint) {
                shape.min = glm::min(shape.min, p);
                shape.max = glm::max(shape.max, p);
            }
            out.emplace_back(ref, std::move(shape));
        }
        return out;
    }

    static std::vector<NavObstacleShape> shapesOf(const std::vector<std::pair<Ref<NavMeshObstacle>, NavObstacleShape>>& list) {
        std::vector<NavObstacleShape> out;
        for (auto& [ref, shape] : list) out.push_back(shape);
        return out;
    }

    void gatherGeometry() {
        geometry = NavGeometry{};
        bakeName.clear();
        std::vector<NavMeshSurface*> live;
        for (auto& ref : surfaces)
            if (NavMeshSurface* s = ref.get(); s && s->isActiveAndEnabled()) live.push_back(s);
        // The list is in the order of enabling, so it is sorted by sequence to make the choice of
        // the first surface independent of that.
        std::sort(live.begin(), live.end(), [](auto* a, auto* b) { return a->sequence() < b->sequence(); });
        if (live.empty()) return;
        const NavMeshSurface& first = *live.front();
        bakeName = first.BakedMesh;
        NavBuildSettings s;
        s.agentRadius = first.AgentRadius;
        s.agentHeight = first.AgentHeight;
        s.maxClimb = first.MaxClimb;
        s.maxSlope = first.MaxSlope;
        s.cellSize = first.CellSize;
        s.cellHeight = first.CellHeight;
        s.tileSize = first.TileSize;
        const NavBuildSettings defaults;
        // Replaces a value that is not finite or lies outside the range by its default and says
        // so. A cell size of 0, for one, would otherwise end up as a divisor in the builder.
        auto check = [&](float& value, float fallback, float low, float high, const char* name) {
            if (std::isfinite(value) && value >= low && value <= high) return;
            Log::warning(where(first) + ": " + name + " " + std::to_string(value) + " is out of range; using " +
                         std::to_string(fallback));
            value = fallback;
        };
        check(s.agentRadius, defaults.agentRadius, 0.01f, 50.0f, "AgentRadius");
        check(s.agentHeight, defaults.agentHeight, 0.05f, 100.0f, "AgentHeight");
        check(s.maxClimb, defaults.maxClimb, 0.0f, 50.0f, "MaxClimb");
        check(s.maxSlope, defaults.maxSlope, 0.0f, 89.9f, "MaxSlope");
        check(s.cellSize, defaults.cellSize, 0.01f, 10.0f, "CellSize");
        check(s.cellHeight, defaults.cellHeight, 0.01f, 10.0f, "CellHeight");
        if (s.tileSize < 16 || s.tileSize > 1024) {
            Log::warning(where(first) + ": TileSize " + std::to_string(s.tileSize) + " is out of range; using 64");
            s.tileSize = 64;
        }
        s.threads = buildThreads;
        settings = s;

        // With nested surfaces that include their children, the same collider turns up more than
        // once; this set lets it in the first time.
        std::set<const Collider*> seen;
        for (NavMeshSurface* surface : live) {
            std::vector<Collider*> colliders = surface->IncludeChildren
                                                   ? surface->object().getComponentsInChildren<Collider>()
                                                   : surface->object().getComponents<Collider>();
            for (Collider* c : colliders) {
                if (!c->isActiveAndEnabled() || c->IsTrigger || c->isMover() || !seen.insert(c).second) continue;
                if (c->attachedRigidbody()) continue;  // things that move are not ground
                const Transform& t = c->object().transform();
                ShapeDesc shape;
                if (!c->describeShape(t.lossyScale(), shape)) continue;
                // The pose holds no scale, because describeShape() is given the scale and the
                // shape's sizes are used as they come.
                const glm::mat4 pose = glm::translate(glm::mat4(1.0f), c->worldCentre()) * glm::mat4_cast(t.rotation());
                switch (shape.kind) {
                    case ShapeDesc::Kind::Box: geometry.addBox(pose, shape.halfExtents); break;
                    case ShapeDesc::Kind::Sphere: geometry.addCapsule(pose, shape.radius, 0.0f); break;
                    case ShapeDesc::Kind::Capsule: {
                        // The builder's capsules run along Y; turn the others onto it.
                        glm::mat4 axis(1.0f);
                        // A quarter turn about -Z takes Y to X, and one about X, on the next line,
                        // takes Y to Z.
                        if (shape.axis == 0) axis = glm::mat4_cast(glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 0, -1)));
                        if (shape.axis == 2) axis = glm::mat4_cast(glm::angleAxis(glm::half_pi<float>(), glm::vec3(1, 0, 0)));
                        // The height includes both caps: 2 m with a radius of 0.5 m leaves half a
                        // cylinder of 0.5 m. A capsule shorter than its two caps becomes a sphere.
                        geometry.addCapsule(pose * axis, shape.radius, std::max(0.0f, shape.height * 0.5f - shape.radius));
                        break;
                    }
                    case ShapeDesc::Kind::None: break;
                }
            }
        }
        geometry.updateBounds();
    }

    bool rebuild() {
        // Cleared before the attempt, so a build that fails is not tried again each frame but
        // waits until something sets the flag.
        dirty = false;
        clear();
        gatherGeometry();
        builtObstacles = currentObstacles();
        if (geometry.triangleCount() == 0) {
            stats = NavBuildStats{};
            if (!surfaces.empty() && !warnedNoGround)
                Log::warning("navigation: the surfaces hold no walkable colliders; there is no navigation mesh");
            warnedNoGround = !surfaces.empty();
            return false;
        }
        // A bake that cannot be used leaves `mesh` null and falls through to the ordinary build.
        // Baked tiles hold no obstacles, so the emptied list makes refreshObstacles() treat each
        // standing obstacle as new and carve it.
        baked = useBakes && !bakeName.empty() && loadBake();
        if (baked) builtObstacles.clear();  // carved below, tile by tile
        else mesh = NavMeshBuilder::build(geometry, shapesOf(builtObstacles), settings, stats);
        if (!mesh) {
            if (!warnedNoGround) Log::warning("navigation: nothing on the surfaces is walkable; there is no navigation mesh");
            warnedNoGround = true;
            return false;
        }
        warnedNoGround = false;
        query = dtAllocNavMeshQuery();
        query->init(mesh, kQueryNodes);
        if (baked) {
            // Obstacles standing now are carved out of the loaded tiles as they would have been built.
            const double loading = stats.milliseconds;
            refreshObstacles();
            stats.milliseconds += loading;
        }
        Log::info(std::string("navigation: ") + (baked ? "loaded the baked mesh \"" + bakeName + "\": " : "built the mesh: ") +
                  std::to_string(stats.tiles) + " tiles, " + std::to_string(stats.polygons) + " polygons in " +
                  std::to_string(int(stats.milliseconds + 0.5)) + " ms");
        // clear() threw the old crowd away, so the agents join a new one here. Those with a
        // destination have it requested again on the way.
        for (auto& ref : agents)
            if (NavMeshAgent* a = ref.get()) place(*a);
        return true;
    }

    // ROOT/navmesh/NAME.navmesh of the first asset root that has it.
    std::optional<std::filesystem::path> bakeFile(const std::string& name) const {
        if (!codecs::validAssetPath(name)) return std::nullopt;
        for (const auto& root : world.assets().roots()) {
            // The name is checked before it becomes part of a path. The error_code overload below
            // makes a root that cannot be read count as one without the file, instead of throwing.
            std::filesystem::path candidate = root / "navmesh" / (name + ".navmesh");
            std::error_code ec;
            if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
        }
        return std::nullopt;
    }

    // The bake named by the first surface, when it was made from this geometry.
    bool loadBake() {
        const auto file = bakeFile(bakeName);
        if (!file) {
            Log::warning("navigation: there is no baked mesh \"" + bakeName + "\" (navmesh/" + bakeName +
                         ".navmesh); building the mesh instead");
            return false;
        }
        bool stale = false;
        std::string error;
        // The hash covers geometry and settings but no obstacles, so moving an obstacle does not
        // put a bake out of date.
        mesh = readNavBake(*file, navSourceHash(geometry, settings), stats, stale, error);
        if (mesh) return true;
        // A level that adds walkable surfaces of its own meets a bake of the town alone: building is right then.
        if (stale) Log::info("navigation: the baked mesh \"" + bakeName + "\" " + error + " than these; building the mesh");
        else Log::warning("navigation: the baked mesh " + file->string() + " " + error + "; building the mesh instead");
        return false;
    }

    // Obstacles that appeared, went or moved: the tiles under them are built again.
    void refreshObstacles() {
        if (!mesh) return;
        // The first loop finds obstacles that went or moved and marks their old place; the second
        // finds new or moved ones and marks the new place. A moved obstacle thus gives two areas,
        // so its old hole is filled and a new one cut.
        auto now = currentObstacles();
        std::vector<std::pair<glm::vec2, glm::vec2>> areas;
        // Plain loop variables, not structured bindings: clang 14 cannot capture those in a lambda.
        for (auto& built : builtObstacles) {
            const auto& ref = built.first;
            const auto& shape = built.second;
            auto same = std::find_if(now.begin(), now.end(), [&](auto& e) { return e.first == ref; });
            if (same == now.end() || !samePolygon(same->second, shape)) areas.emplace_back(shape.min, shape.max);
        }
        for (auto& current : now) {
            const auto& ref = current.first;
            const auto& shape = current.second;
            auto same = std::find_if(builtObstacles.begin(), builtObstacles.end(), [&](auto& e) { return e.first == ref; });
            if (same == builtObstacles.end() || !samePolygon(same->second, shape)) areas.emplace_back(shape.min, shape.max);
        }
        if (areas.empty()) return;
        // Replaced before the rebuild, because a tile is made again from scratch and needs all the
        // obstacles that stand on it now, including those that did not move.
        builtObstacles = std::move(now);
        NavBuildStats tileStats;
        NavMeshBuilder::rebuildTiles(*mesh, geometry, shapesOf(builtObstacles), settings, areas, tileStats);
        stats.milliseconds = tileStats.milliseconds;
    }

    // --- Agents -------------------------------------------------------------

    dtCrowdAgentParams paramsFor(NavMeshAgent& a) const {
        dtCrowdAgentParams p{};
        // Values that are not finite fall back to defaults, the rest is held to a range the crowd
        // can work with. The upper bound on the radius also limits how large `crowdRadius` can
        // grow.
        p.radius = std::clamp(std::isfinite(a.Radius) ? a.Radius : 0.5f, 0.05f, 5.0f);
        p.height = std::clamp(std::isfinite(a.Height) ? a.Height : 2.0f, 0.1f, 20.0f);
        p.maxAcceleration = std::max(0.01f, std::isfinite(a.Acceleration) ? a.Acceleration : 8.0f);
        p.maxSpeed = std::max(0.0f, std::isfinite(a.Speed) ? a.Speed : 0.0f);
        // Both ranges grow with the agent: a radius of 0.5 m looks 6 m around for neighbours and
        // 15 m ahead for shortcuts.
        p.collisionQueryRange = p.radius * 12.0f;
        p.pathOptimizationRange = p.radius * 30.0f;
        p.separationWeight = 2.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                        DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        p.obstacleAvoidanceType = 0;
        p.queryFilterType = 0;
        return p;
    }

    void ensureCrowd(float radius) {
        // A crowd's capacity and largest radius are fixed by init(), so outgrowing either means a
        // new crowd. Everyone is then added again, which restarts their motion and requests their
        // destinations anew.
        int needed = 0;
        for (auto& ref : agents)
            if (ref.get()) ++needed;
        if (crowd && needed <= crowdCapacity && radius <= crowdRadius) return;
        for (auto& ref : agents)
            if (NavMeshAgent* a = ref.get()) a->m_crowdIndex = -1;
        if (crowd) dtFreeCrowd(crowd);
        // Doubling keeps such restarts rare: the first crowd holds at least 64, and a 65th agent
        // leads to max(64, 128, 130) = 130 places.
        crowdCapacity = std::max({64, crowdCapacity * 2, needed * 2});
        crowdRadius = std::max({2.0f, crowdRadius, radius});
        crowd = dtAllocCrowd();
        crowd->init(crowdCapacity, crowdRadius, mesh);
        // Avoidance: a cheap adaptive sampling, good enough for people walking past each other.
        dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
        // The other values keep the crowd's own defaults. paramsFor() gives the agents avoidance
        // type 0, so this slot is the one they use.
        avoid.adaptiveDivs = 5;
        avoid.adaptiveRings = 2;
        avoid.adaptiveDepth = 1;
        crowd->setObstacleAvoidanceParams(0, &avoid);
        for (auto& ref : agents)
            if (NavMeshAgent* a = ref.get(); a && a->isActiveAndEnabled()) addToCrowd(*a);
    }

    void addToCrowd(NavMeshAgent& a) {
        const glm::vec3 pos = a.transform().position();
        const dtCrowdAgentParams p = paramsFor(a);
        const float at[3] = {pos.x, pos.y, pos.z};
        a.m_crowdIndex = crowd->addAgent(at, &p);
        // Recorded as written although it was read, so that animate() does not take the agent's
        // own position for a move by game code and place it again.
        a.m_written = pos;
        a.m_hasWritten = true;
        if (a.m_crowdIndex < 0) return;
        const dtCrowdAgent* ag = crowd->getAgent(a.m_crowdIndex);
        // The agent keeps its slot in this state, and animate() then leaves its transform alone.
        // The flag holds back further warnings until the agent has been on the mesh again.
        if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
            if (!a.m_warnedOffMesh)
                Log::warning(where(a) + ": there is no navigation mesh under " + text(pos) + "; the agent stays where it is");
            a.m_warnedOffMesh = true;
            return;
        }
        a.m_warnedOffMesh = false;
        // This carries a destination over a new mesh, a new crowd, a warp or a time when the agent
        // was disabled.
        if (a.m_hasDestination) request(a);
    }

    // Puts an agent into the crowd (again) at its transform's position.
    void place(NavMeshAgent& a) {
        // The old slot is released first and the index set to -1, which is how the test after
        // ensureCrowd() can tell whether a new crowd has already taken this agent in.
        if (!mesh || !a.isActiveAndEnabled()) return;
        if (crowd && a.m_crowdIndex >= 0) crowd->removeAgent(a.m_crowdIndex);
        a.m_crowdIndex = -1;
        ensureCrowd(paramsFor(a).radius);
        if (a.m_crowdIndex >= 0) return;  // a new crowd took everyone in, this agent too
        addToCrowd(a);
    }

    bool request(NavMeshAgent& a) {
        // The largest value marks the stored path length as unknown, so remainingDistance()
        // measures the new path afresh.
        a.m_remainingFrame = ~std::uint64_t(0);
        const float target[3] = {a.m_destination.x, a.m_destination.y, a.m_destination.z};
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(target, kSnapExtents, &filter, &ref, nearest);
        // Without a polygon in reach the destination is dropped, so it is not requested and warned
        // about again when the agent is next placed. An agent under way loses its old target too.
        if (!ref) {
            Log::warning(where(a) + ": the destination " + text(a.m_destination) +
                         " is not on or near the navigation mesh; the agent stops");
            a.m_hasDestination = false;
            crowd->resetMoveTarget(a.m_crowdIndex);
            return false;
        }
        return crowd->requestMoveTarget(a.m_crowdIndex, ref, nearest);
    }

    const dtCrowdAgent* agentOf(const NavMeshAgent& a) const {
        if (!crowd || a.m_crowdIndex < 0) return nullptr;
        const dtCrowdAgent* ag = crowd->getAgent(a.m_crowdIndex);
        return ag && ag->active ? ag : nullptr;
    }

    // The crowd plans paths during its updates, so a request can stay in one of these states for
    // several frames.
    static bool pending(const dtCrowdAgent& ag) {
        return ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
               ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
               ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
    }

    static bool walking(const dtCrowdAgent& ag) {
        return ag.targetState == DT_CROWDAGENT_TARGET_VALID && ag.corridor.getPathCount() > 0;
    }

    // The distance through the agent's next corners when the last of them is the path's end, else -1.
    static float cornerDistanceToEnd(const dtCrowdAgent& ag) {
        // The crowd keeps only the next few corners, and the last one carries this flag once they
        // reach the end. An agent 3 m from a bend with 4 m to go after it gets 3 + 4 = 7.
        if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return -1.0f;
        float total = 0.0f;
        const float* from = ag.npos;
        for (int i = 0; i < ag.ncorners; ++i) {
            const float* to = &ag.cornerVerts[i * 3];
            total += dtVdist(from, to);
            from = to;
        }
        return total;
    }

    float exactRemaining(const dtCrowdAgent& ag) const {
        float straight[kMaxStraightPath * 3];
        int count = 0;
        query->findStraightPath(ag.npos, ag.corridor.getTarget(), ag.corridor.getPath(), ag.corridor.getPathCount(),
                                straight, nullptr, nullptr, &count, kMaxStraightPath);
        // With no corners the straight line to the target has to do. Otherwise the legs are added
        // up, starting from the agent's own position.
        if (count == 0) return dtVdist(ag.npos, ag.corridor.getTarget());
        float total = dtVdist(ag.npos, straight);
        for (int i = 1; i < count; ++i) total += dtVdist(&straight[(i - 1) * 3], &straight[i * 3]);
        // A full buffer may have cut the path short, so the rest is estimated by a straight line,
        // which cannot be longer than the true way.
        if (count == kMaxStraightPath) total += dtVdist(&straight[(count - 1) * 3], ag.corridor.getTarget());
        return total;
    }

    float desiredSpeed(NavMeshAgent& a, const dtCrowdAgent& ag) const {
        const float speed = std::max(0.0f, std::isfinite(a.Speed) ? a.Speed : 0.0f);
        if (a.m_stopped) return 0.0f;
        // While there is no path to follow, the speed stays at the limit, so that a path that
        // arrives is not met with a speed of zero.
        if (!a.m_hasDestination || !walking(ag)) return speed;
        const float toEnd = cornerDistanceToEnd(ag);
        if (toEnd < 0.0f) return speed;  // the end is still beyond the next corners
        const float stop = std::max(0.0f, a.StoppingDistance);
        if (toEnd <= stop) return 0.0f;
        if (!a.AutoBraking) return speed;
        // The speed from which the agent can just stop in the distance left, v = sqrt(2ad). With 8
        // m/s² and 0.25 m to go this is 2 m/s; at the default 3.5 m/s braking begins 12.25 / 16 =
        // 0.77 m before the stopping point.
        return std::min(speed, std::sqrt(2.0f * std::max(0.01f, a.Acceleration) * (toEnd - stop)));
    }
};

// ---------------------------------------------------------------------------

NavigationSystem::NavigationSystem(World& world) : m_world(world), m_impl(std::make_unique<NavImpl>(world)) {
    // Passes a polygon with at least one flag set. Polygons the builder left with flags 0 stay
    // shut out, since no bit can match.
    m_impl->filter.setIncludeFlags(0xffff);
    m_impl->filter.setExcludeFlags(0);
}

NavigationSystem::~NavigationSystem() = default;

bool NavigationSystem::ensureMesh() {
    // A rebuild reads the current obstacles itself, so the refresh is needed only when the mesh is
    // kept. A mesh that could not be built stays null and gives false here until `dirty` is set
    // again.
    if (m_impl->dirty) return m_impl->rebuild();
    m_impl->refreshObstacles();
    return m_impl->mesh != nullptr;
}

bool NavigationSystem::hasMesh() const { return m_impl->mesh != nullptr; }
double NavigationSystem::lastBuildMilliseconds() const { return m_impl->stats.milliseconds; }
int NavigationSystem::tileCount() const { return m_impl->stats.tiles; }
int NavigationSystem::polygonCount() const { return m_impl->stats.polygons; }

void NavigationSystem::setBuildThreads(int threads) { m_impl->buildThreads = std::max(0, threads); }

void NavigationSystem::setUseBakedMeshes(bool use) {
    // Asking for the setting already in force does not cost a rebuild.
    if (m_impl->useBakes != use) m_impl->dirty = true;
    m_impl->useBakes = use;
}

bool NavigationSystem::meshWasBaked() const { return m_impl->mesh && m_impl->baked; }

std::uint64_t NavigationSystem::sourceHash(std::string& bakeName) {
    // Gathered into the system's own geometry: the next use builds afresh from the surfaces.
    m_impl->clear();
    // No mesh is built for this, only the input of one is gathered. It overwrites the geometry and
    // settings the old mesh belonged to, which is why that mesh had to go and `dirty` is set.
    m_impl->gatherGeometry();
    bakeName = m_impl->bakeName;
    m_impl->dirty = true;
    return navSourceHash(m_impl->geometry, m_impl->settings);
}

bool NavigationSystem::bakeMesh(const std::filesystem::path& root, const std::string& scene,
                                std::filesystem::path& written, std::string& error) {
    // Forces a fresh build, and with bakes switched off for its duration it cannot simply load the
    // file it is about to replace. The caller's choice is put back right after.
    m_impl->dirty = true;
    const bool used = m_impl->useBakes;
    m_impl->useBakes = false;
    const bool built = ensureMesh();
    m_impl->useBakes = used;
    if (m_impl->bakeName.empty()) {
        error = "no NavMeshSurface in \"" + scene + "\" names a BakedMesh";
        return false;
    }
    if (!codecs::validAssetPath(m_impl->bakeName)) {
        error = "the BakedMesh name \"" + m_impl->bakeName + "\" is not a plain asset path";
        return false;
    }
    if (!built || !m_impl->mesh) {
        error = "\"" + scene + "\" has no walkable ground to bake";
        return false;
    }
    // Baked without obstacles: they are carved in when the bake is loaded.
    if (!m_impl->builtObstacles.empty()) {
        // clear() also frees the query and the crowd, and the new mesh gets neither. Setting
        // `dirty` makes the next use go through a full rebuild, with obstacles, before it touches
        // them.
        m_impl->clear();
        m_impl->builtObstacles.clear();
        NavBuildStats stats;
        m_impl->mesh = NavMeshBuilder::build(m_impl->geometry, {}, m_impl->settings, stats);
        m_impl->dirty = true;
        if (!m_impl->mesh) {
            error = "\"" + scene + "\" has no walkable ground to bake";
            return false;
        }
    }
    written = root / "navmesh" / (m_impl->bakeName + ".navmesh");
    return writeNavBake(written, *m_impl->mesh, navSourceHash(m_impl->geometry, m_impl->settings), scene, error);
}

namespace {

// velmorra check: a bake that is not sound, or no longer named by its scene, is an error; one
// its scene's geometry no longer matches is a warning (bake it again).
const bool g_bakeCheckRegistered = registerAssetFolderCheck(
    "navmesh", ".navmesh", [](const std::filesystem::path& file, const AssetRegistry& assets) {
        std::vector<LoadError> errors;
        NavBakeHeader header;
        std::string error;
        if (!readNavBakeHeader(file, header, error)) {
            errors.push_back({file.string(), "", error});
            return errors;
        }
        World world;
        // Each root is added at the front, so going backwards keeps their order: for roots A and
        // B, B goes in first and A then lands before it.
        for (auto it = assets.roots().rbegin(); it != assets.roots().rend(); ++it) world.assets().addRootFront(*it);
        if (!world.loadSceneNow(header.scene)) {
            errors.push_back({file.string(), "", "was baked from the scene \"" + header.scene + "\", which does not load"});
            return errors;
        }
        std::string name;
        const std::uint64_t now = world.system<NavigationSystem>()->sourceHash(name);
        if (name != file.stem().string())
            errors.push_back({file.string(), "", "no longer named by \"" + header.scene + "\"'s first NavMeshSurface (it names \"" +
                                                     name + "\")"});
        else if (now != header.sourceHash)
            // Said, not failed: a stale bake costs a build at load, never a wrong mesh, and a
            // town change landing without its bake must not stop everyone else's check.
            std::fprintf(stderr,
                         "warning: %s: is stale: the walkable surfaces of \"%s\" changed since it was baked; the scene "
                         "builds its mesh at load until scripts/bake-navmesh is run\n",
                         file.string().c_str(), header.scene.c_str());
        return errors;
    });

}  // namespace


std::size_t NavigationSystem::agentCount() const {
    std::size_t n = 0;
    for (auto& ref : m_impl->agents)
        if (ref.get()) ++n;
    return n;
}

void NavigationSystem::add(NavMeshSurface& surface) {
    m_impl->surfaces.push_back(Ref<NavMeshSurface>(&surface));
    m_impl->dirty = true;
}

void NavigationSystem::remove(NavMeshSurface& surface) {
    auto& list = m_impl->surfaces;
    list.erase(std::remove(list.begin(), list.end(), Ref<NavMeshSurface>(&surface)), list.end());
    m_impl->dirty = true;
}

void NavigationSystem::add(NavMeshObstacle& obstacle) {
    m_impl->obstacles.push_back(Ref<NavMeshObstacle>(&obstacle));
    // With a mesh in place no flag is needed: refreshObstacles() finds the newcomer by comparison
    // and rebuilds just its tiles. Without one there are no tiles to refresh, so a full build is
    // asked for.
    if (!m_impl->mesh) m_impl->dirty = true;
}

void NavigationSystem::remove(NavMeshObstacle& obstacle) {
    // With a mesh in place, the obstacle's entry in `builtObstacles` now has no match, and the
    // next refresh fills its hole.
    auto& list = m_impl->obstacles;
    list.erase(std::remove(list.begin(), list.end(), Ref<NavMeshObstacle>(&obstacle)), list.end());
}

void NavigationSystem::add(NavMeshAgent& agent) {
    m_impl->agents.push_back(Ref<NavMeshAgent>(&agent));
    agent.m_crowdIndex = -1;
    agent.m_hasWritten = false;
    // When a build is due, the agent is left out here, because rebuild() places all the agents at
    // its end.
    if (m_impl->mesh && !m_impl->dirty) m_impl->place(agent);
}

void NavigationSystem::remove(NavMeshAgent& agent) {
    // The destination is not touched, so an agent that is enabled again carries on towards it.
    if (m_impl->crowd && agent.m_crowdIndex >= 0) m_impl->crowd->removeAgent(agent.m_crowdIndex);
    agent.m_crowdIndex = -1;
    auto& list = m_impl->agents;
    list.erase(std::remove(list.begin(), list.end(), Ref<NavMeshAgent>(&agent)), list.end());
}

bool NavigationSystem::setDestination(NavMeshAgent& agent, const glm::vec3& target) {
    if (!finiteVec(target)) {
        Log::warning(where(agent) + ": a non-finite destination is refused");
        return false;
    }
    // Stored before the checks that follow, so a destination set too early is kept and requested
    // once the agent gets into the crowd.
    agent.m_destination = target;
    agent.m_hasDestination = true;
    agent.m_remainingFrame = ~std::uint64_t(0);
    if (!agent.isActiveAndEnabled()) {
        Log::warning(where(agent) + ": a destination was set while the agent is disabled or inactive; it is kept for when it is enabled");
        return false;
    }
    if (!ensureMesh()) {
        if (!agent.m_warnedNoMesh) Log::warning(where(agent) + ": there is no navigation mesh to walk on");
        agent.m_warnedNoMesh = true;
        return false;
    }
    agent.m_warnedNoMesh = false;
    // The mesh may be there without this agent in the crowd, as when an earlier attempt to add it
    // failed.
    if (agent.m_crowdIndex < 0) m_impl->place(agent);
    const dtCrowdAgent* ag = m_impl->agentOf(agent);
    if (!ag || ag->state == DT_CROWDAGENT_STATE_INVALID) return false;
    return m_impl->request(agent);
}

void NavigationSystem::resetPath(NavMeshAgent& agent) {
    agent.m_hasDestination = false;
    agent.m_remainingFrame = ~std::uint64_t(0);
    if (m_impl->agentOf(agent)) m_impl->crowd->resetMoveTarget(agent.m_crowdIndex);
}

bool NavigationSystem::warp(NavMeshAgent& agent, const glm::vec3& position) {
    if (!finiteVec(position)) {
        Log::warning(where(agent) + ": a warp to a non-finite position is refused");
        return false;
    }
    // The transform moves even if the warp then fails for want of a mesh. place() drops the old
    // slot, so no speed is carried over, and a destination still set is planned again from the new
    // position.
    agent.transform().setPosition(position);
    if (!ensureMesh()) return false;
    m_impl->place(agent);
    return isOnMesh(agent);
}

bool NavigationSystem::pathPending(const NavMeshAgent& agent) const {
    const dtCrowdAgent* ag = m_impl->agentOf(agent);
    return ag && agent.m_hasDestination && NavImpl::pending(*ag);
}

bool NavigationSystem::hasPath(const NavMeshAgent& agent) const {
    const dtCrowdAgent* ag = m_impl->agentOf(agent);
    return ag && agent.m_hasDestination && NavImpl::walking(*ag);
}

NavPathStatus NavigationSystem::pathStatus(const NavMeshAgent& agent) const {
    if (!hasPath(agent)) return NavPathStatus::None;
    return m_impl->agentOf(agent)->partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

float NavigationSystem::remainingDistance(const NavMeshAgent& agent) const {
    if (!agent.m_hasDestination) return 0.0f;
    const dtCrowdAgent* ag = m_impl->agentOf(agent);
    // A result of 0 also stands for an agent outside the crowd or without a usable path, so on its
    // own it does not prove arrival.
    if (!ag) return 0.0f;
    if (NavImpl::pending(*ag)) return INFINITY;
    if (!NavImpl::walking(*ag)) return 0.0f;
    // Near the end the next corners reach it: exact and cheap.
    const float toEnd = NavImpl::cornerDistanceToEnd(*ag);
    if (toEnd >= 0.0f) return toEnd;
    // Farther away the whole path is measured every few frames and the agent's
    // travel taken off in between (a town path takes a few microseconds to measure).
    constexpr std::uint64_t kRemeasureFrames = 6;
    const std::uint64_t frame = m_world.time().frameCount();
    const glm::vec3 at(ag->npos[0], ag->npos[1], ag->npos[2]);
    // The last test covers a frame counter that has gone back. Between measurements the straight
    // distance from the measuring point is taken off: 40 m measured and 0.3 m walked gives 39.7.
    if (agent.m_remainingFrame == ~std::uint64_t(0) || frame - agent.m_remainingFrame >= kRemeasureFrames ||
        frame < agent.m_remainingFrame) {
        agent.m_remaining = m_impl->exactRemaining(*ag);
        agent.m_remainingFrame = frame;
        agent.m_remainingFrom = at;
        return agent.m_remaining;
    }
    return std::max(0.0f, agent.m_remaining - glm::length(at - agent.m_remainingFrom));
}

glm::vec3 NavigationSystem::velocity(const NavMeshAgent& agent) const {
    const dtCrowdAgent* ag = m_impl->agentOf(agent);
    return ag ? glm::vec3(ag->vel[0], ag->vel[1], ag->vel[2]) : glm::vec3(0.0f);
}

bool NavigationSystem::isOnMesh(const NavMeshAgent& agent) const {
    const dtCrowdAgent* ag = m_impl->agentOf(agent);
    return ag && ag->state != DT_CROWDAGENT_STATE_INVALID;
}

bool NavigationSystem::samplePosition(const glm::vec3& near, float maxDistance, glm::vec3& out) {
    if (!finiteVec(near) || !(maxDistance > 0.0f) || !ensureMesh()) return false;
    const float at[3] = {near.x, near.y, near.z};
    // These are half sizes of a box, so a point in its corner is sqrt(3) times as far as
    // `maxDistance`: 2 m accepts up to 3.46 m. The length test below rejects a nearest point
    // beyond that, but `out` has been written by then.
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    m_impl->query->findNearestPoly(at, extents, &m_impl->filter, &ref, nearest);
    if (!ref) return false;
    out = {nearest[0], nearest[1], nearest[2]};
    return glm::length(out - near) <= maxDistance * 1.7321f;  // the search box reaches its corners
}

bool NavigationSystem::findPath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners, bool* partial) {
    corners.clear();
    if (!finiteVec(from) || !finiteVec(to) || !ensureMesh()) return false;
    dtNavMeshQuery& q = *m_impl->query;
    const float a[3] = {from.x, from.y, from.z};
    const float b[3] = {to.x, to.y, to.z};
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    // Both ends are moved onto the mesh, so the first and last corners can differ from the points
    // given by a few metres.
    q.findNearestPoly(a, kSnapExtents, &m_impl->filter, &startRef, start);
    q.findNearestPoly(b, kSnapExtents, &m_impl->filter, &endRef, end);
    if (!startRef || !endRef) return false;
    dtPolyRef polys[kMaxStraightPath];
    int count = 0;
    // Any-angle search: rays shortcut the corridor, so a clear line is one straight leg.
    dtStatus status = q.initSlicedFindPath(startRef, endRef, start, end, &m_impl->filter, DT_FINDPATH_ANY_ANGLE);
    // The sliced search is the one that offers any-angle paths. The high limit on iterations lets
    // it finish in this one call, so the shared query is free again for the next search.
    if (dtStatusInProgress(status)) status = q.updateSlicedFindPath(1 << 20, nullptr);
    if (dtStatusSucceed(status)) status = q.finalizeSlicedFindPath(polys, &count, kMaxStraightPath);
    if (dtStatusFailed(status) || count == 0) return false;
    float endPoint[3];
    dtVcopy(endPoint, end);
    // A corridor that does not end in the target's polygon was blocked, ran out of nodes or was
    // cut at 256 polygons. The path then ends at the point of its last polygon nearest to the
    // target, as the target itself lies outside the corridor.
    if (polys[count - 1] != endRef) q.closestPointOnPoly(polys[count - 1], end, endPoint, nullptr);
    if (partial) *partial = polys[count - 1] != endRef;
    float straight[kMaxStraightPath * 3];
    int n = 0;
    q.findStraightPath(start, endPoint, polys, count, straight, nullptr, nullptr, &n, kMaxStraightPath);
    for (int i = 0; i < n; ++i) corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    return n > 0;
}

void NavigationSystem::animate(World&, float dt, float) {
    NavImpl& impl = *m_impl;
    // Nothing to walk on and nobody to walk: no build at all.
    if (impl.surfaces.empty() && impl.agents.empty() && !impl.mesh) return;
    if (!ensureMesh()) {
        for (auto& ref : impl.agents) {
            NavMeshAgent* a = ref.get();
            if (!a || !a->isActiveAndEnabled() || a->m_warnedNoMesh) continue;
            Log::warning(where(*a) + ": there is no navigation mesh to walk on");
            a->m_warnedNoMesh = true;
        }
        return;
    }
    for (auto& ref : impl.agents) {
        NavMeshAgent* a = ref.get();
        if (!a || !a->isActiveAndEnabled()) continue;
        // An agent placed here skips the settings below for this frame, but takes part in the
        // crowd update that follows.
        if (a->m_crowdIndex < 0) {
            impl.place(*a);
            continue;
        }
        // Moved by game code (or placed by a cutscene): the agent starts again from there.
        const glm::vec3 pos = a->transform().position();
        if (!finiteVec(pos)) {
            Log::warning(where(*a) + ": its transform is not finite; the agent stays where it was on the mesh");
            a->transform().setPosition(a->m_written);
        } else if (a->m_hasWritten && glm::length(pos - a->m_written) > 1e-3f) {
            // A gap of more than 1 mm from the last written position means someone else moved the
            // object. The crowd would otherwise pull it straight back to where it had the agent.
            impl.place(*a);
            if (a->m_crowdIndex < 0) continue;
        }
        const dtCrowdAgent* ag = impl.crowd->getAgent(a->m_crowdIndex);
        // The settings are passed on each frame, so changes to the public fields and to the
        // stopped state take effect without a call. Only the top speed depends on the path.
        dtCrowdAgentParams p = impl.paramsFor(*a);
        p.maxSpeed = impl.desiredSpeed(*a, *ag);
        impl.crowd->updateAgentParameters(a->m_crowdIndex, &p);
    }
    // With no time passing the agents stay put, though the mesh and their settings are up to date
    // by now. The crowd is null until the first agent is placed.
    if (dt <= 0.0f || !impl.crowd) return;
    impl.crowd->update(dt, nullptr);

    for (auto& ref : impl.agents) {
        NavMeshAgent* a = ref.get();
        if (!a || !a->isActiveAndEnabled() || a->m_crowdIndex < 0) continue;
        const dtCrowdAgent* ag = impl.crowd->getAgent(a->m_crowdIndex);
        if (!ag->active || ag->state == DT_CROWDAGENT_STATE_INVALID) continue;
        Transform& t = a->transform();
        const glm::vec3 pos(ag->npos[0], ag->npos[1], ag->npos[2]);
        if (!finiteVec(pos)) continue;
        t.setPosition(pos);
        // Read back instead of copying `pos`, since a transform may return a slightly different
        // value than it was given, and the comparison in the next frame is with what it returns.
        a->m_written = t.position();
        a->m_hasWritten = true;
        const glm::vec2 v(ag->vel[0], ag->vel[2]);
        // Below 5 cm per second the direction is mostly noise, so the object keeps its heading. In
        // `v`, y holds the world's z.
        if (a->UpdateRotation && glm::length(v) > 0.05f) {
            // Turn towards the motion, no faster than the angular speed.
            const float current = glm::degrees(std::atan2(t.forward().x, t.forward().z));
            // A heading of 0 faces +Z. The line below brings the difference into the range from
            // -180 to 180 so that the turn takes the short way: from 170 to -170 it is -340, plus
            // 540 is 200, minus 180 is 20 degrees.
            const float wanted = glm::degrees(std::atan2(v.x, v.y));
            float delta = std::fmod(wanted - current + 540.0f, 360.0f) - 180.0f;
            // At 120 degrees per second and a step of 0.02 s the object turns by 2.4 degrees at
            // most; a negative speed counts as none. The rotation set below is a heading alone, so
            // any tilt of the object is lost.
            const float most = std::max(0.0f, a->AngularSpeed) * dt;
            delta = std::clamp(delta, -most, most);
            t.setRotation(glm::angleAxis(glm::radians(current + delta), glm::vec3(0, 1, 0)));
        }
    }
}

}  // namespace engine
