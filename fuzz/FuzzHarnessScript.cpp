// libFuzzer target: any bytes as a harness script parse into lines or give one error naming the
// file and a line of it, never crash.
#include <cstdint>
#include <cstring>
#include <string>

#include "app/Harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto script = app::Script::parse(text, "fuzz.vms", error);
    if (script) {
        if (!error.empty()) __builtin_trap();  // success says nothing
        for (const auto& line : script->lines())
            if (line.number < 1 || line.command.empty()) __builtin_trap();
    } else if (error.rfind("fuzz.vms:", 0) != 0) {
        __builtin_trap();  // every refusal names the file
    }
    return 0;
}
