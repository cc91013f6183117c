// libFuzzer target: any bytes as a settings file open as a store (or are set aside), never crash;
// a store that loaded saves a change that reads back whole, and one set aside starts empty.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/settings/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    // Run with TMPDIR on a RAM disk: every input is a real file, saved and synced.
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("velmorra-fuzz-settings-" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }();
    const fs::path file = dir / "settings.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    std::error_code ec;
    engine::SettingsStore store(file);
    if (const auto aside = store.setAsidePath()) {
        // Set aside: kept byte for byte, and the store starts empty and goes on saving.
        if (!store.persistent() || !store.toJson()["ints"].empty() || !store.toJson()["floats"].empty())
            __builtin_trap();
        if (fs::file_size(*aside, ec) != size) __builtin_trap();
        fs::remove(*aside, ec);
        return 0;
    }
    if (!store.persistent()) return 0;
    // Any valid file may hold any int, INT_MAX and -1 included: change it without overflowing.
    const int level = store.getInt("Level");
    store.setInt("Level", level == std::numeric_limits<int>::max() ? 0 : level + 1);
    if (!store.flush()) return 0;
    engine::SettingsStore reread(file);
    if (reread.toJson() != store.toJson()) __builtin_trap();  // what was saved must read back, every key of it
    return 0;
}
