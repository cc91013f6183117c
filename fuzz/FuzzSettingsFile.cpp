// libFuzzer target: any bytes as a settings file open as a store (or are set aside), never crash.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/settings/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    static const fs::path dir = fs::temp_directory_path() / ("velmorra-fuzz-settings-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "settings.json";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        engine::SettingsStore store(file);
        store.setInt("Level", store.getInt("Level") + 1);
        store.flush();
    }
    engine::SettingsStore reread(file);
    if (reread.getInt("Level") == 0 && reread.persistent()) __builtin_trap();  // a saved change must read back
    return 0;
}
