// libFuzzer target: any bytes as a settings file open as a store (or are set aside), never crash,
// and a change saved afterwards reads back whole.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

#include "engine/settings/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    static const fs::path dir = fs::temp_directory_path() / ("velmorra-fuzz-settings-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "settings.json";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    nlohmann::json saved;
    bool flushed = false;
    {
        engine::SettingsStore store(file);
        // Any valid file may hold any int, INT_MAX and -1 included: change it without overflowing.
        const int level = store.getInt("Level");
        store.setInt("Level", level == std::numeric_limits<int>::max() ? 0 : level + 1);
        flushed = store.flush();
        saved = store.toJson();
        if (!store.persistent()) return 0;
    }
    if (!flushed) return 0;
    engine::SettingsStore reread(file);
    if (reread.toJson() != saved) __builtin_trap();  // what was saved must read back, every key of it
    return 0;
}
