// libFuzzer target: any bytes as a harness script parse into lines or give one error naming the
// file and a line of it, never crash; its header (a recording's "# args:") is taken or refused
// whole, and what it sets stays within the command line's own bounds.
#include <cstdint>
#include <cstring>
#include <string>

#include "app/CommandLine.h"
#include "app/Harness.h"
#include "app/ScriptHeader.h"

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
    app::Options options;
    const app::Options untouched;
    const std::string problem = app::applyScriptHeader(app::readScriptHeader(text), options);
    if (!problem.empty()) {
        // A refused header changes nothing.
        if (options.scene != untouched.scene || options.frameTime != untouched.frameTime || !options.settings.empty())
            __builtin_trap();
    } else if (options.frameTime < app::kMinFrameTime || options.frameTime > app::kMaxFrameTime ||
               (options.level && (*options.level < 0 || *options.level > 14)) || options.dataDir || options.record ||
               !options.assetRoots.empty()) {
        __builtin_trap();  // a script chose a file, or a value the command line refuses
    }
    (void)app::versionNotice(app::readScriptHeader(text), "fuzz.vms");
    return 0;
}
