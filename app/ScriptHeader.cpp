/*
 * Reads the comment block at the top of a script and merges what it asks for into the run's
 * options. Parsing only collects words and a version; applyScriptHeader decides which options are
 * allowed and lets the command line win. The two notice functions build warnings for the caller to
 * log, and return an empty string when there is nothing to say.
 */
#include "app/ScriptHeader.h"

#include <array>
#include <fstream>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/Harness.h"
#include "app/Version.h"
#include "engine/settings/SettingsStore.h"

namespace app {

namespace {

constexpr std::string_view kArgs = "# args:";
constexpr std::string_view kRecordedWith = "# recorded-with: velmorra ";

// The options a script may choose: how the game starts, never a file or folder.
constexpr std::array<std::string_view, 6> kTaken = {"--scene", "--mode", "--level", "--frame-time", "--set",
                                                    "--offline"};

bool taken(std::string_view option) {
    for (auto name : kTaken)
        if (name == option) return true;
    return false;
}

// The carriage return is dropped at the end only, which lets a script with Windows line endings
// read the same.
std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

// Stops at the first line that is neither blank nor a comment, so a "# args:" further down has no
// effect. The first "# args:" line with words in it counts, and so does the first version line.
ScriptHeader readScriptHeader(const std::string& text) {
    ScriptHeader header;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        const std::string line = trimmed(raw);
        if (line.empty()) continue;
        if (line[0] != '#') break;
        if (line.rfind(kArgs, 0) == 0 && header.args.empty()) {
            // Split like a script line, so a --set with a spaced key can be quoted.
            const ScriptLine words = parseScriptLine("args " + line.substr(kArgs.size()), 0);
            header.args = words.args;
        } else if (line.rfind(kRecordedWith, 0) == 0 && !header.recordedWith) {
            header.recordedWith = trimmed(std::string_view(line).substr(kRecordedWith.size()));
        }
    }
    return header;
}

ScriptHeader readScriptHeaderFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    std::ifstream in(path, std::ios::binary);
    // The header is the top of the file; a long script need not be read twice.
    std::string head(64 * 1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // Cut to the bytes really read, or a short file would carry the buffer's zero padding into the
    // parser.
    head.resize(static_cast<std::size_t>(in.gcount()));
    return readScriptHeader(head);
}

// Both checks come before the first write, so when an error is returned `options` is unchanged.
std::string applyScriptHeader(const ScriptHeader& header, Options& options) {
    if (header.args.empty()) return "";
    for (const std::string& word : header.args) {
        // The whole word is compared, so "--data-dir" is refused here; words without the leading
        // dashes pass on to parseCommandLine.
        if (word.rfind("--", 0) == 0 && !taken(word))
            return "the header's " + printable(word) +
                   " is not taken from a script (a script may choose only --scene, --mode, --level, "
                   "--frame-time, --set and --offline; give the rest on the command line)";
    }
    const ParsedCommandLine parsed = parseCommandLine(header.args);
    if (!parsed.error.empty()) return "the header's args: " + parsed.error;
    const Options& h = parsed.options;
    if (h.sceneGiven && !options.sceneGiven) {
        options.scene = h.scene;
        options.sceneGiven = true;
    }
    // Mode and level move as a pair: with a mode on the command line, the header's level is
    // dropped too.
    if (h.mode && !options.mode) {
        options.mode = h.mode;
        options.level = h.level;
    }
    if (h.frameTimeGiven && !options.frameTimeGiven) {
        options.frameTime = h.frameTime;
        options.frameTimeGiven = true;
    }
    // The header's values first, so the command line's --set of the same key wins.
    std::vector<SettingOverride> settings = h.settings;
    // With TotalMoney=200 in the header and TotalMoney=500 on the command line, the list holds 200
    // then 500, and prepareWorld, setting them in order, ends on 500.
    settings.insert(settings.end(), options.settings.begin(), options.settings.end());
    options.settings = std::move(settings);
    // Either side can turn offline on, and neither can turn the other's off.
    options.offline = options.offline || h.offline;
    return "";
}

std::string versionNotice(const ScriptHeader& header, const std::string& fileName) {
    if (!header.recordedWith || *header.recordedWith == kVersion) return "";
    return "replay: the script " + printable(fileName) + " was recorded with version " +
           printable(*header.recordedWith) + "; this is " + std::string(kVersion) +
           ", so the replay may not match the recorded session";
}

// Give it the store as it was before any --set values, which is what prepareWorld hands to
// storeOpened; later, the header's own values would set off the warning. A single stored int or
// float is enough.
std::string replayStoreNotice(const ScriptHeader& header, const engine::SettingsStore& store) {
    if (!header.recordedWith) return "";
    const nlohmann::json values = store.toJson();
    if (values["ints"].empty() && values["floats"].empty()) return "";
    return "replay: the settings store " + printable(store.path().string()) +
           " already holds values; the recorded session started without them, so the replay may not match it "
           "(replay with an empty --data-dir)";
}

}  // namespace app
