// libFuzzer target: any argument list (the input split at NUL bytes) parses into options or
// one error, never crash; whatever it accepts is within the documented bounds.
#include <cstdint>
#include <string>
#include <vector>

#include "app/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back() += static_cast<char>(data[i]);
    }
    const auto parsed = app::parseCommandLine(args);
    if (!parsed.error.empty()) return 0;
    const app::Options& o = parsed.options;
    if (o.frameTime < app::kMinFrameTime || o.frameTime > app::kMaxFrameTime) __builtin_trap();
    if (o.mode && (*o.mode < 0 || *o.mode > 1)) __builtin_trap();
    if (o.level && (*o.level < 0 || *o.level > 14)) __builtin_trap();
    if (o.windowWidth < 64 || o.windowWidth > 16384 || o.windowHeight < 64 || o.windowHeight > 16384) __builtin_trap();
    // --help and --version print and exit before any run, so a headless one needs no end then.
    if (o.headless && !o.help && !o.version && !o.seconds && !o.frames && !o.script) __builtin_trap();
    for (const auto& s : o.settings)
        if (s.key.empty()) __builtin_trap();
    for (const auto& arg : args) (void)app::parseSettingValue(arg);
    return 0;
}
