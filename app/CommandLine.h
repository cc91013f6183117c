#pragma once
// The velmorra command line. docs/command-line.md is the reference.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace app {

// The bounds of --frame-time. Below the lower one a run of a few seconds would
// take longer than anyone waits (and the clock stops moving at all near 1e-300).
inline constexpr double kMinFrameTime = 0.0001;
inline constexpr double kMaxFrameTime = 1.0;

struct SettingOverride {
    std::string key;
    std::variant<int, float> value;
};

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool check = false;
    bool types = false;  // `velmorra types`: list the registered components
    std::vector<std::filesystem::path> checkPaths;  // empty: the shipped assets
    // `velmorra report DIR`: writes a bug-report archive into DIR.
    bool report = false;
    std::filesystem::path reportDir;
    bool bakeNavmesh = false;
    std::vector<std::string> bakeScenes;  // empty: "MainScene"
    std::string scene = "splash";
    bool sceneGiven = false;
    std::optional<double> seconds;
    std::optional<std::uint64_t> frames;
    double frameTime = 1.0 / 60.0;
    bool frameTimeGiven = false;
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> record;  // the player's input written as a harness script
    std::optional<std::filesystem::path> settingsFile;
    std::optional<std::filesystem::path> dataDir;
    std::vector<std::filesystem::path> assetRoots;  // searched before the shipped assets
    std::vector<SettingOverride> settings;
    bool printSettings = false;
    bool printLog = false;
    bool verbose = false;
    std::optional<int> mode;   // --mode M: police 0, family 1; with --level, starts that level
    std::optional<int> level;  // --level K: 0..14
    bool offline = false;                                  // the network reads as unreachable
    std::optional<std::filesystem::path> servicesConfig;  // default assets/config/services.json
    // The window.
    int windowWidth = 1280;
    int windowHeight = 720;
    bool fullscreen = false;
    std::optional<std::filesystem::path> screenshot;  // saved after `screenshotAfter` seconds of game time, then exit
    double screenshotAfter = 0.0;
    bool afterGiven = false;
    std::optional<std::uint64_t> frameStats;  // print frame-time percentiles after N frames, then exit
    // The scene drawn at this fraction of the window's size for this run (over the
    // "RenderScale" setting and the automatic choice); 0.5..1.
    std::optional<float> renderScale;
};

struct ParsedCommandLine {
    Options options;
    std::string error;  // non-empty: the command line is bad (exit status 2)
};

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);
std::string usageText();

// Parses "3" as an integer and "0.7" or "1e-3" as a float; nothing else.
std::optional<std::variant<int, float>> parseSettingValue(const std::string& text);

// The data directory: the flag, else $VELMORRA_DATA_DIR, else $XDG_DATA_HOME/velmorra, else
// ~/.local/share/velmorra ($HOME, else the account's home directory). Empty when none of them is known.
std::filesystem::path resolveDataDir(const Options& options);
// The settings file: the flag, else $VELMORRA_SETTINGS, else DATA_DIR/settings.json.
std::filesystem::path resolveSettingsFile(const Options& options, const std::filesystem::path& dataDir);

}  // namespace app
