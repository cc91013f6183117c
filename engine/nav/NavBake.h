#pragma once
// Baked navigation meshes: the Detour tiles of a built mesh written to a file
// (assets/navmesh/NAME.navmesh) with a hash of what it was built from (the
// walkable triangles and the build settings), so a scene can load its mesh
// instead of building it, and a bake made from other geometry is known as
// stale. Private to engine/nav.

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/nav/NavMeshBuilder.h"

class dtNavMesh;

namespace engine {

// The hash of a build's source: triangles, bounds and every setting that shapes the mesh (not the thread count).
std::uint64_t navSourceHash(const NavGeometry& geometry, const NavBuildSettings& settings);

struct NavBakeHeader {
    std::uint64_t sourceHash = 0;
    std::string scene;  // the scene it was baked from, for the check
    int tiles = 0;
};

// Writes the mesh; false with `error` set when the file cannot be written.
bool writeNavBake(const std::filesystem::path& file, const dtNavMesh& mesh, std::uint64_t sourceHash,
                  const std::string& scene, std::string& error);
// Reads only the header (and checks the whole file's checksum); false with `error` when it is not a sound bake.
bool readNavBakeHeader(const std::filesystem::path& file, NavBakeHeader& header, std::string& error);
// A mesh from the file when it is sound and was baked from `expectedHash`, else null with `error`
// (`stale` set when the file is sound but was made from other geometry).
dtNavMesh* readNavBake(const std::filesystem::path& file, std::uint64_t expectedHash, NavBuildStats& stats,
                       bool& stale, std::string& error);

}  // namespace engine
