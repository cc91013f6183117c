// libFuzzer target: any bytes as a data asset (assets/data/*.json) validate against their
// registered type or give errors naming the file, never crash.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/SceneLoader.h"
#include "engine/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::World world;
    static const bool rooted = [] {
        world.assets().addRootFront(VELMORRA_FUZZ_FIXTURES);
        return true;
    }();
    (void)rooted;
    std::vector<engine::LoadError> errors;
    auto parsed = engine::SceneLoader::parseText(std::string(reinterpret_cast<const char*>(data), size),
                                                 "data.json", errors);
    if (!parsed) return 0;
    if (!parsed->document.is_object()) return 0;
    engine::SceneLoader loader(world, world.assets());
    loader.checkData(parsed->path, parsed->document, errors);
    for (const auto& e : errors)
        if (e.file != "data.json") __builtin_trap();
    return 0;
}
