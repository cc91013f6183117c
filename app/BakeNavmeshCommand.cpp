// velmorra bake-navmesh [SCENE ...]: loads each scene as the game would, builds
// its navigation mesh from the walkable surfaces and writes it into the
// shipped assets (assets/navmesh/NAME.navmesh, NAME from the first surface's
// BakedMesh), so the scene loads the mesh instead of building it.

#include <cstdio>

#include "app/Application.h"
#include "engine/assets/AssetRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"

namespace app {

int runBakeNavmesh(const std::vector<std::string>& scenes) {
    auto console = std::make_shared<engine::ConsoleLogSink>(stderr, engine::LogLevel::Warning);
    engine::ScopedLogSink scope(console);
    const std::vector<std::string> list = scenes.empty() ? std::vector<std::string>{"MainScene"} : scenes;
    int status = kExitOk;
    for (const std::string& scene : list) {
        engine::World world;
        auto* nav = world.system<engine::NavigationSystem>();
        nav->setUseBakedMeshes(false);
        if (!world.loadSceneNow(scene)) {
            std::fprintf(stderr, "bake-navmesh: the scene \"%s\" does not load\n", scene.c_str());
            status = kExitLoadFailed;
            continue;
        }
        std::filesystem::path written;
        std::string error;
        if (!nav->bakeMesh(engine::AssetRegistry::defaultRoot(), scene, written, error)) {
            std::fprintf(stderr, "bake-navmesh: %s\n", error.c_str());
            status = kExitLoadFailed;
            continue;
        }
        std::fprintf(stderr, "bake-navmesh: %s -> %s (%d tiles, %d polygons)\n", scene.c_str(), written.string().c_str(),
                     nav->tileCount(), nav->polygonCount());
    }
    return status;
}

}  // namespace app
