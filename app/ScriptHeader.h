#pragma once
// A script's header: the comment lines it starts with. Two of them mean
// something to velmorra itself, so a recorded session replays with nothing
// but `velmorra --headless --script FILE`:
//
//   # args: --scene splash --frame-time 0.016666666666666666 --set TotalMoney=200
//   # recorded-with: velmorra 0.9.0
//
// The arguments apply under the command line's own (the command line wins).
// A script may come from someone else (a bug report), so its arguments may
// only say how the game starts, never which files it reads or writes: only
// --scene, --mode, --level, --frame-time, --set and --offline are taken.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class SettingsStore;
}

namespace app {

struct Options;

struct ScriptHeader {
    std::vector<std::string> args;            // the words of "# args:", unquoted
    std::optional<std::string> recordedWith;  // the version of "# recorded-with: velmorra VERSION"
};

// Reads the comment lines at the top of a script's text (blank lines among them are skipped).
ScriptHeader readScriptHeader(const std::string& text);
// The same from a file; an unreadable file has an empty header (loading the script reports it).
ScriptHeader readScriptHeaderFile(const std::filesystem::path& path);

// Puts the header's arguments under the command line's options. Returns "" or what is wrong
// ("the header's --data-dir is not taken from a script: ...").
std::string applyScriptHeader(const ScriptHeader& header, Options& options);

// The warning for a script recorded with another version of the game; "" when it was
// recorded with this one, or is not a recording.
std::string versionNotice(const ScriptHeader& header, const std::string& fileName);

// The warning for a recording replayed over a store that already holds values: the session
// started from the values its header gives, and whatever else the store holds may change the
// replay. "" for a script that is not a recording, or an empty store.
std::string replayStoreNotice(const ScriptHeader& header, const engine::SettingsStore& store);

}  // namespace app
