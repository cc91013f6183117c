/*
 * Flattens a Detour navigation mesh into one checksummed run of bytes and rebuilds a mesh from it.
 * Both readers go through readWhole and parse, which leaves a Reader standing at the first tile;
 * readNavBake then passes each tile through tileHoldsTogether before adding it to the mesh. Values
 * are raw copies of memory, so a file suits only builds that share byte order and Detour's struct
 * layouts. The order of the writes in writeNavBake and of the reads in parse must stay the same,
 * and a change to either calls for a new kVersion.
 */
#include "engine/nav/NavBake.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>

namespace engine {

namespace {

constexpr char kMagic[8] = {'V', 'E', 'L', 'N', 'A', 'V', 'M', 'S'};
constexpr std::uint32_t kVersion = 1;
// Bounds on what a file may claim, so a damaged one is refused before anything is allocated for it.
constexpr std::uint32_t kMaxTiles = 1u << 16;
constexpr std::uint32_t kMaxTileBytes = 16u << 20;
constexpr std::uint32_t kMaxSceneName = 1024;
constexpr std::uintmax_t kMaxFileBytes = 256ull << 20;

// 64-bit FNV-1a. The state goes in and comes out, so calls can be chained: hashing two ranges in
// turn gives the same result as hashing them joined.
std::uint64_t fnv(std::uint64_t h, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}
constexpr std::uint64_t kFnvStart = 14695981039346656037ull;

// Appends the object's bytes as they lie in memory, so T must be a plain type without pointers or
// padding. An array is written whole: params.orig, three floats, adds 12 bytes.
template <class T>
void put(std::vector<unsigned char>& out, const T& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Reads plain values from a byte range, refusing to run past its end.
struct Reader {
    const unsigned char* at;
    const unsigned char* end;
    template <class T>
    bool get(T& value) {
        // Compares with the bytes left instead of advancing first, so no pointer past the end is
        // ever formed. A failed read leaves the position where it was.
        if (std::size_t(end - at) < sizeof(T)) return false;
        // Copied, not cast, because a value can sit at any offset: the scene name before the mesh
        // parameters may have any length.
        std::memcpy(&value, at, sizeof(T));
        at += sizeof(T);
        return true;
    }
    // Copies nothing: `out` points into the buffer being read and is valid only as long as that
    // buffer.
    bool bytes(std::size_t size, const unsigned char*& out) {
        if (std::size_t(end - at) < size) return false;
        out = at;
        at += size;
        return true;
    }
};

bool readWhole(const std::filesystem::path& file, std::vector<unsigned char>& data, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no such file";
        return false;
    }
    // The size is checked before the buffer is allocated. An empty file gets through here and is
    // refused by parse, which finds no magic.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxFileBytes) {
        error = ec ? "cannot be read" : "is larger than a navigation mesh can be";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    data.resize(std::size_t(size));
    // Fails as well when the file could not be opened or gives fewer bytes than its size promised.
    if (!in.read(reinterpret_cast<char*>(data.data()), std::streamsize(size))) {
        error = "cannot be read";
        return false;
    }
    return true;
}

// Layout: magic, version, source hash, payload checksum, then the payload:
// scene name, the mesh parameters, the tile count and each tile's size and bytes.
bool parse(const std::vector<unsigned char>& data, NavBakeHeader& header, dtNavMeshParams& params, Reader& tiles,
           std::string& error) {
    Reader r{data.data(), data.data() + data.size()};
    char magic[8];
    std::uint32_t version = 0;
    std::uint64_t checksum = 0;
    if (!r.get(magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) {
        error = "is not a baked navigation mesh";
        return false;
    }
    if (!r.get(version) || version != kVersion) {
        error = "was baked by another version of the game (bake it again)";
        return false;
    }
    if (!r.get(header.sourceHash) || !r.get(checksum)) {
        error = "is cut short";
        return false;
    }
    // Covers everything after the checksum itself, tiles included, so it has to be taken while the
    // reader stands exactly here.
    if (fnv(kFnvStart, r.at, std::size_t(r.end - r.at)) != checksum) {
        error = "is damaged (its checksum does not match)";
        return false;
    }
    std::uint32_t nameLength = 0;
    const unsigned char* name = nullptr;
    std::uint32_t count = 0;
    // The fields are read from left to right in the order they were written, and the first failure
    // stops the chain. The name's length is checked against its limit before that many bytes are
    // taken.
    if (!r.get(nameLength) || nameLength > kMaxSceneName || !r.bytes(nameLength, name) || !r.get(params.orig) ||
        !r.get(params.tileWidth) || !r.get(params.tileHeight) || !r.get(params.maxTiles) || !r.get(params.maxPolys) ||
        !r.get(count) || count > kMaxTiles) {
        error = "is cut short or malformed";
        return false;
    }
    header.scene.assign(reinterpret_cast<const char*>(name), nameLength);
    header.tiles = int(count);
    // A copy of the position, still pointing into `data`, which the caller must keep alive while
    // it reads the tiles.
    tiles = r;
    return true;
}

// Detour trusts a tile's insides: it checks the header's magic and version
// and then reads polygons, vertices, detail meshes and tree nodes at the
// indices the tile holds. A bake comes from an asset folder, which a player
// or a mod can put files into, so every count and index a query or addTile
// follows is checked here against the tile's own size first (the layout is
// the one dtNavMesh::addTile reads).
std::size_t align4(std::uint64_t n) { return std::size_t((n + 3) & ~std::uint64_t(3)); }

// Copies the header, bounds its counts, works out where each section starts, and only then follows
// the indices inside the sections. `why` is set only on failure.
bool tileHoldsTogether(const unsigned char* data, std::size_t size, int maxPolys, std::string& why) {
    if (size < sizeof(dtMeshHeader)) {
        why = "shorter than its header";
        return false;
    }
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    // Caps each count at 1048576, which keeps the section offsets computed below far from
    // overflowing.
    constexpr int kMaxCount = 1 << 20;
    for (int count : {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                      h.detailTriCount, h.bvNodeCount, h.offMeshConCount}) {
        if (count < 0 || count > kMaxCount) {
            why = "a count out of range";
            return false;
        }
    }
    // Polygons before offMeshBase are ground and need a detail mesh each; those from it on are
    // off-mesh connections. With 10 polygons and a base of 8, at most 2 connections fit and at
    // least 8 detail meshes are required. The base is checked first, so the subtraction cannot go
    // negative.
    if (h.polyCount > maxPolys || h.offMeshBase < 0 || h.offMeshBase > h.polyCount ||
        h.offMeshConCount > h.polyCount - h.offMeshBase || h.detailMeshCount < h.offMeshBase) {
        why = "polygon counts that do not add up";
        return false;
    }
    // Sections follow one another without gaps except for rounding up to 4 bytes, where 13 would
    // become 16. The order is part of the format: moving one of these lines would shift every
    // later section.
    const std::size_t vertsAt = align4(sizeof(dtMeshHeader));
    const std::size_t polysAt = vertsAt + align4(sizeof(float) * 3 * std::uint64_t(h.vertCount));
    const std::size_t linksAt = polysAt + align4(sizeof(dtPoly) * std::uint64_t(h.polyCount));
    const std::size_t detailMeshesAt = linksAt + align4(sizeof(dtLink) * std::uint64_t(h.maxLinkCount));
    const std::size_t detailVertsAt = detailMeshesAt + align4(sizeof(dtPolyDetail) * std::uint64_t(h.detailMeshCount));
    const std::size_t detailTrisAt = detailVertsAt + align4(sizeof(float) * 3 * std::uint64_t(h.detailVertCount));
    const std::size_t bvNodesAt = detailTrisAt + align4(4 * std::uint64_t(h.detailTriCount));
    const std::size_t offMeshAt = bvNodesAt + align4(sizeof(dtBVNode) * std::uint64_t(h.bvNodeCount));
    const std::size_t end = offMeshAt + align4(sizeof(dtOffMeshConnection) * std::uint64_t(h.offMeshConCount));
    if (end > size) {
        why = "more than its bytes hold";
        return false;
    }
    auto at = [&](std::size_t offset, auto& value) { std::memcpy(&value, data + offset, sizeof value); };
    for (int i = 0; i < h.polyCount; ++i) {
        dtPoly poly;
        at(polysAt + sizeof(dtPoly) * std::size_t(i), poly);
        const bool offMesh = poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION;
        // An off-mesh connection may have as few as 2 vertices, a ground polygon needs 3. The last
        // test ties the type to the position, so a polygon skipped below as off-mesh really lies
        // past the ones that need a detail mesh.
        if (poly.vertCount > DT_VERTS_PER_POLYGON || poly.vertCount < (offMesh ? 2 : 3) || offMesh != (i >= h.offMeshBase)) {
            why = "a polygon of the wrong shape";
            return false;
        }
        for (int v = 0; v < poly.vertCount; ++v) {
            const unsigned short nei = poly.neis[v];
            // A neighbour is stored as its index plus one, with 0 for none, so a value equal to
            // polyCount is still valid: among 8 polygons, 8 names the last, index 7. With
            // DT_EXT_LINK set the value describes a tile border instead and is not an index.
            if (poly.verts[v] >= h.vertCount || (!(nei & DT_EXT_LINK) && nei > h.polyCount)) {
                why = "a polygon pointing outside the tile";
                return false;
            }
        }
        if (offMesh) continue;
        dtPolyDetail detail;
        at(detailMeshesAt + sizeof(dtPolyDetail) * std::size_t(i), detail);
        // Added in 64 bits because the bases are 32-bit: 4294967295 + 1 would otherwise wrap to 0
        // and pass.
        if (std::uint64_t(detail.vertBase) + detail.vertCount > std::uint64_t(h.detailVertCount) ||
            std::uint64_t(detail.triBase) + detail.triCount > std::uint64_t(h.detailTriCount)) {
            why = "a detail mesh pointing outside the tile";
            return false;
        }
        // Each detail triangle is four bytes: three indices and a flag byte, which is left out
        // here. Indices count the polygon's own vertices first and its extra detail vertices after
        // them, so 4 and 2 allow 0 to 5.
        for (int t = 0; t < detail.triCount; ++t)
            for (int k = 0; k < 3; ++k)
                if (data[detailTrisAt + 4 * (std::size_t(detail.triBase) + std::size_t(t)) + std::size_t(k)] >=
                    poly.vertCount + detail.vertCount) {
                    why = "a detail triangle pointing outside its polygon";
                    return false;
                }
    }
    for (int i = 0; i < h.bvNodeCount; ++i) {
        dtBVNode node;
        at(bvNodesAt + sizeof(dtBVNode) * std::size_t(i), node);
        if (node.i >= h.polyCount) {  // a leaf names a polygon; an escape index only skips ahead
            why = "a tree node naming a polygon the tile lacks";
            return false;
        }
    }
    for (int i = 0; i < h.offMeshConCount; ++i) {
        dtOffMeshConnection connection;
        at(offMeshAt + sizeof(dtOffMeshConnection) * std::size_t(i), connection);
        if (connection.poly >= h.polyCount) {
            why = "a link naming a polygon the tile lacks";
            return false;
        }
    }
    return true;
}

}  // namespace

// Hashes raw values in a fixed order, so the same triangles listed in another order count as
// another source. Adding, dropping or reordering an input here makes existing bakes stale.
std::uint64_t navSourceHash(const NavGeometry& g, const NavBuildSettings& s) {
    std::uint64_t h = kFnvStart;
    const float settings[] = {s.cellSize, s.cellHeight, s.agentHeight, s.agentRadius, s.maxClimb, s.maxSlope};
    h = fnv(h, settings, sizeof settings);
    h = fnv(h, &s.tileSize, sizeof s.tileSize);
    h = fnv(h, &g.bmin, sizeof g.bmin);
    h = fnv(h, &g.bmax, sizeof g.bmax);
    // The counts go in before the arrays so that the hash also depends on where the vertices end
    // and the triangles begin.
    const std::uint64_t counts[] = {g.verts.size(), g.tris.size()};
    h = fnv(h, counts, sizeof counts);
    h = fnv(h, g.verts.data(), g.verts.size() * sizeof(float));
    h = fnv(h, g.tris.data(), g.tris.size() * sizeof(int));
    return h;
}

bool writeNavBake(const std::filesystem::path& file, const dtNavMesh& mesh, std::uint64_t sourceHash,
                  const std::string& scene, std::string& error) {
    std::vector<unsigned char> payload;
    put(payload, std::uint32_t(scene.size()));
    payload.insert(payload.end(), scene.begin(), scene.end());
    const dtNavMeshParams& params = *mesh.getParams();
    put(payload, params.orig);
    put(payload, params.tileWidth);
    put(payload, params.tileHeight);
    put(payload, params.maxTiles);
    put(payload, params.maxPolys);
    std::vector<const dtMeshTile*> tiles;
    // getMaxTiles counts slots, not tiles, and an empty slot has no header. The used ones are
    // gathered first because their number is written ahead of them.
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = mesh.getTile(i); tile && tile->header && tile->dataSize > 0) tiles.push_back(tile);
    put(payload, std::uint32_t(tiles.size()));
    for (const dtMeshTile* tile : tiles) {
        put(payload, std::uint32_t(tile->dataSize));
        payload.insert(payload.end(), tile->data, tile->data + tile->dataSize);
    }
    std::vector<unsigned char> out(std::begin(kMagic), std::end(kMagic));
    put(out, kVersion);
    put(out, sourceHash);
    // The payload is built in its own buffer because its checksum has to be written before it.
    put(out, fnv(kFnvStart, payload.data(), payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());

    std::error_code ec;
    // The result is not looked at here: if the folder could not be made, opening the file below
    // fails and gives the error.
    std::filesystem::create_directories(file.parent_path(), ec);
    // Written beside and renamed over, so a reader never meets half a file.
    const std::filesystem::path partial = file.string() + ".partial";
    {
        // The stream lives in its own scope so that it is flushed and closed before the rename,
        // which Windows can refuse for an open file.
        std::ofstream f(partial, std::ios::binary | std::ios::trunc);
        if (!f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()))) {
            error = "cannot write " + partial.string();
            return false;
        }
    }
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        error = "cannot replace " + file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// Needs the whole file in memory, since the checksum runs to its end. The tiles themselves are not
// examined: header.tiles is the count the file states. On failure the header may already be partly
// filled.
bool readNavBakeHeader(const std::filesystem::path& file, NavBakeHeader& header, std::string& error) {
    std::vector<unsigned char> data;
    if (!readWhole(file, data, error)) return false;
    dtNavMeshParams params{};
    Reader tiles{nullptr, nullptr};
    return parse(data, header, params, tiles, error);
}

// The caller owns the returned mesh and releases it with dtFreeNavMesh. Every failure after the
// allocation frees it here, though `stats` may by then count the tiles already added.
dtNavMesh* readNavBake(const std::filesystem::path& file, std::uint64_t expectedHash, NavBuildStats& stats,
                       bool& stale, std::string& error) {
    const auto start = std::chrono::steady_clock::now();
    stale = false;
    stats = NavBuildStats{};
    std::vector<unsigned char> data;
    if (!readWhole(file, data, error)) return nullptr;
    NavBakeHeader header;
    dtNavMeshParams params{};
    Reader r{nullptr, nullptr};
    if (!parse(data, header, params, r, error)) return nullptr;
    // Compared before any tile is looked at, so a bake from other geometry is reported as stale
    // and costs no mesh allocation.
    if (header.sourceHash != expectedHash) {
        stale = true;
        error = "was baked from other walkable surfaces";
        return nullptr;
    }
    // Written as !(x > 0) so that NaN is refused too; x <= 0 would let it through.
    if (params.maxTiles <= 0 || params.maxPolys <= 0 || !(params.tileWidth > 0.0f) || !(params.tileHeight > 0.0f)) {
        error = "holds impossible mesh parameters";
        return nullptr;
    }
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        // dtFreeNavMesh accepts null, so one branch serves both a failed allocation and a failed
        // init.
        dtFreeNavMesh(mesh);
        error = "holds impossible mesh parameters";
        return nullptr;
    }
    for (int i = 0; i < header.tiles; ++i) {
        std::uint32_t size = 0;
        const unsigned char* bytes = nullptr;
        // The size is bounded from both sides before use: tileHoldsTogether gets at least a full
        // header, and the casts to int below cannot overflow.
        if (!r.get(size) || size > kMaxTileBytes || size < sizeof(dtMeshHeader) || !r.bytes(size, bytes)) {
            dtFreeNavMesh(mesh);
            error = "has a tile cut short";
            return nullptr;
        }
        std::string why;
        if (!tileHoldsTogether(bytes, size, params.maxPolys, why)) {
            dtFreeNavMesh(mesh);
            error = "has a tile that does not hold together (" + why + ")";
            return nullptr;
        }
        // The mesh keeps pointers into the tile's block, while `data` ends with this function, so
        // each tile needs its own allocation. It comes from dtAlloc because Detour will release it
        // with dtFree.
        auto* copy = static_cast<unsigned char*>(dtAlloc(int(size), DT_ALLOC_PERM));
        std::memcpy(copy, bytes, size);
        const int polygons = reinterpret_cast<const dtMeshHeader*>(copy)->polyCount;
        // Detour checks the tile's own magic and version and that its place in the grid is free.
        if (dtStatusFailed(mesh->addTile(copy, int(size), DT_TILE_FREE_DATA, 0, nullptr))) {
            // DT_TILE_FREE_DATA gives the block to the mesh only when addTile succeeds; after a
            // refusal it still belongs to this function.
            dtFree(copy);
            dtFreeNavMesh(mesh);
            error = "has a tile Detour refuses";
            return nullptr;
        }
        ++stats.tiles;
        stats.polygons += polygons;
    }
    stats.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // A file with a tile count of 0 passes parse and skips the loop, so it is caught here.
    if (stats.tiles == 0) {
        dtFreeNavMesh(mesh);
        error = "holds no tiles";
        return nullptr;
    }
    return mesh;
}

}  // namespace engine
