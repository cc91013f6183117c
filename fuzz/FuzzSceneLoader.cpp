// libFuzzer target: any bytes as a scene file must load or fail with errors, never crash.
#include <cstdint>
#include <string>

#include "engine/assets/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::World world;  // one world: handles and slots are reused across inputs
    static const bool rooted = [] {
        world.assets().addRootFront(VELMORRA_FUZZ_FIXTURES);
        return true;
    }();
    (void)rooted;
    std::vector<engine::LoadError> errors;
    auto parsed = engine::SceneLoader::parseText(std::string(reinterpret_cast<const char*>(data), size),
                                                 "fuzz.json", errors);
    if (!parsed) return 0;
    engine::SceneLoader loader(world, world.assets());
    engine::SceneBuild build;
    loader.buildScene(*parsed, build);
    for (engine::Object* root : build.roots) world.discardDetached(*root);
    return 0;
}
