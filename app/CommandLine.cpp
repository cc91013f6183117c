/*
 * Turns the program's arguments into an Options value and works out where the data directory and
 * settings file lie. parseCommandLine looks at the first word for a subcommand with its own small
 * loop; otherwise it walks the general options, with the number parsers rejecting text that is not
 * wholly a number. It stops at the first problem and returns the message in the result's error, so
 * callers must look at that before using the options. Rules that involve several options are
 * checked after the walk. The two resolve functions run later, on the finished options, and fall
 * back to the environment.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <pwd.h>
#include <unistd.h>

namespace app {

namespace fs = std::filesystem;

// The ranges and defaults in this text are typed by hand, not taken from the parser below, so a
// change to an option has to be made in both places.
std::string usageText() {
    return R"(Usage: velmorra [options]
       velmorra check [PATH ...]
       velmorra types
       velmorra report DIR [--data-dir DIR]
       velmorra bake-navmesh [SCENE ...]

Plays Velmorra in a window from the boot scene, or runs it headless.

Options:
  --help                 show this text
  --version              print the game's version
  --headless             run without a window (needs --seconds, --frames or --script)
  --scene NAME           start in scene NAME instead of "splash"
  --mode M --level K     play level K (0-14) of mode M (0 police, 1 family): stores both
                         and starts "MainScene"
  --seconds S            stop after S seconds of frame time
  --frames N             stop after N frames
  --frame-time S         the fixed frame time of a headless run, 0.0001 to 1 (default 1/60)
  --script FILE          run a harness script of timed input and checks; a recording
                         brings its own start (scene, level, frame time, settings)
  --record FILE          write the player's input as a harness script that replays the
                         session with --headless --script FILE (also kept as
                         DATA_DIR/last-session.vms for bug reports)
  --settings FILE        the settings store file (default DATA_DIR/settings.json)
  --data-dir DIR         the data directory (default $XDG_DATA_HOME/velmorra)
  --asset-root DIR       search DIR before the shipped assets (may repeat)
  --set KEY=VALUE        store an integer or a float before the scene starts (may repeat)
  --print-settings       print the settings store as JSON on standard output at exit
  --print-log            print every log line on standard output at exit
  --verbose              show info and debug lines on the console
  --offline              the network reads as unreachable
  --services-config FILE the local ad, consent and analytics settings (default assets/config/services.json)
  --window WxH           the window's size (default 1280x720)
  --fullscreen           fill the screen
  --screenshot FILE      save a PNG of the window after --after seconds of game time, then exit
  --after S              with --screenshot: the game time to wait first (default 0)
  --frame-stats N        print frame-time percentiles after N frames, then exit
  --render-scale S       draw the 3D scene at S (0.5 to 1) of the window's size for this run

check [PATH ...]         validate every scene and template under the shipped assets,
                         or under each PATH (an asset folder or a single file)
types                    list every component a scene may use, with its fields and methods
report DIR               write a bug report into DIR: a tar archive of the last recorded
                         session, the log, the settings store and the version, taken
                         from the data directory only
bake-navmesh [SCENE ...] build the navigation mesh of each scene (default MainScene)
                         and write it where its NavMeshSurface's BakedMesh names
                         (assets/navmesh/NAME.navmesh), for the scene to load

Exit status: 0 ran and every expectation held; 1 an expectation failed;
2 bad command line; 3 a file could not be loaded.
)";
}

// Picks the stored type from how the value is written: "3" becomes an int, "3.0" and "3e0" become
// floats. Empty text, trailing characters and numbers out of range give nullopt.
std::optional<std::variant<int, float>> parseSettingValue(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // Words such as "inf" and "nan" hold none of these characters, so they go to the integer
    // branch and are refused there.
    const bool looksFloat = text.find_first_of(".eE") != std::string::npos;
    if (!looksFloat) {
        int value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The end check refuses "12abc", where from_chars stops after 12 without an error. A
        // number too large for int fails on ec instead.
        if (ec == std::errc() && end == text.data() + text.size()) return value;
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(text.c_str(), &end);
    // An overflow such as 1e50 comes back from strtof as infinity, so the finite test refuses it
    // without looking at errno.
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    // ERANGE also flags a denormal, which is a float like any other; only a
    // number too small to be anything but 0 is refused rather than rounded away.
    if (errno == ERANGE && value == 0.0f) return std::nullopt;
    if (errno != 0 && errno != ERANGE) return std::nullopt;
    return value;
}

namespace {

// Accepts only text that is a finite number to its last character. A range error is refused
// outright, unlike in parseSettingValue, where a denormal passes. The value in out is meaningful
// only when this returns true.
bool parseDouble(const std::string& text, double& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    // The empty test is needed: strtod consumes nothing from empty text, so its end pointer would
    // already equal the end of the text and the other tests would pass.
    return !text.empty() && errno == 0 && end == text.c_str() + text.size() && std::isfinite(out);
}

}  // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
    ParsedCommandLine result;
    Options& o = result.options;
    // Returns a copy of the result, so options filled in before the error travel along with the
    // message.
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    // Shared by the subcommand loops and the general one, and also moved forward by the value
    // lambda when an option takes an argument.
    std::size_t i = 0;
    if (!args.empty() && args[0] == "bake-navmesh") {
        o.bakeNavmesh = true;
        for (i = 1; i < args.size(); ++i) {
            // rfind with position 0 tests only for a leading "--". A word with a single dash, such
            // as "-x", is therefore taken as a scene name.
            if (args[i] == "--help") o.help = true;
            else if (args[i].rfind("--", 0) == 0) return fail("bake-navmesh: unknown option " + args[i]);
            else o.bakeScenes.push_back(args[i]);
        }
        return result;
    }
    if (!args.empty() && args[0] == "check") {
        o.check = true;
        for (i = 1; i < args.size(); ++i) {
            // Follows the same pattern as bake-navmesh. With no paths the list stays empty, which
            // runCheck reads as the shipped assets.
            if (args[i] == "--help") o.help = true;
            else if (args[i] == "--verbose") o.verbose = true;
            else if (args[i].rfind("--", 0) == 0) return fail("check: unknown option " + args[i]);
            else o.checkPaths.emplace_back(args[i]);
        }
        return result;
    }
    if (!args.empty() && args[0] == "types") {
        // Only the first word after types is looked at for --help; anything else in that place is
        // an error.
        if (args.size() > 1 && args[1] == "--help") o.help = true;
        else if (args.size() > 1) return fail("types: takes no arguments, found " + args[1]);
        o.types = true;
        return result;
    }
    if (!args.empty() && args[0] == "report") {
        o.report = true;
        for (i = 1; i < args.size(); ++i) {
            if (args[i] == "--help") o.help = true;
            else if (args[i] == "--data-dir") {
                // The bounds test comes before ++i below, which consumes the directory so that the
                // loop does not take it for the report folder.
                if (i + 1 >= args.size()) return fail("report: --data-dir needs a directory");
                o.dataDir = fs::path(args[++i]);
            } else if (args[i].rfind("--", 0) == 0) return fail("report: unknown option " + args[i]);
            else if (!o.reportDir.empty()) return fail("report: one folder only, found " + args[i]);
            else o.reportDir = fs::path(args[i]);
        }
        // Help is let through without a folder because run() prints the usage text before it gets
        // to the report.
        if (o.reportDir.empty() && !o.help) return fail("report needs the folder to write the bug report into");
        return result;
    }
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves i past it. It does so even if
        // that argument looks like an option: "--scene --headless" names a scene "--headless".
        // Returns false, leaving out untouched, when nothing follows.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--print-settings") o.printSettings = true;
        else if (a == "--print-log") o.printLog = true;
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--offline") o.offline = true;
        else if (a == "--mode" || a == "--level") {
            const bool isMode = a == "--mode";
            // Here -1 stands for "no usable number", so a missing value, stray characters and a
            // negative number all end in the same range check. For "3x", from_chars reads 3 but
            // stops before the x, and n goes back to -1.
            int n = -1;
            if (value(v)) {
                auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
                if (ec != std::errc() || end != v.data() + v.size()) n = -1;
            }
            if (isMode && (n < 0 || n > 1)) return fail("--mode needs 0 (police) or 1 (family)");
            if (!isMode && (n < 0 || n > 14)) return fail("--level needs a level index from 0 to 14");
            (isMode ? o.mode : o.level) = n;
        }
        else if (a == "--services-config") {
            if (!value(v)) return fail("--services-config needs a file");
            o.servicesConfig = fs::path(v);
        } else if (a == "--scene") {
            if (!value(v)) return fail("--scene needs a scene name");
            o.scene = v;
            // Kept apart from the name, so later code can tell a scene the player asked for from
            // the default, even when the two are equal.
            o.sceneGiven = true;
        } else if (a == "--seconds") {
            double s;
            // The order of these tests matters: s has no value until parseDouble has run, and the
            // short circuit keeps it from being read before then.
            if (!value(v) || !parseDouble(v, s) || s < 0) return fail("--seconds needs a number of seconds, 0 or more");
            o.seconds = s;
        } else if (a == "--frames") {
            if (!value(v)) return fail("--frames needs a whole number of frames");
            // Parsing into an unsigned type makes from_chars refuse a minus sign, so "-1" is an
            // error and not a huge count. Zero is accepted.
            std::uint64_t n = 0;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            if (ec != std::errc() || end != v.data() + v.size()) return fail("--frames needs a whole number, found " + v);
            o.frames = n;
        } else if (a == "--frame-time") {
            double s;
            // Both limits are inclusive and come from named constants, while the message spells
            // the numbers out, so the two have to be changed together.
            if (!value(v) || !parseDouble(v, s) || s < kMinFrameTime || s > kMaxFrameTime)
                return fail("--frame-time needs seconds from 0.0001 to 1");
            o.frameTime = s;
            o.frameTimeGiven = true;
        } else if (a == "--script") {
            if (!value(v)) return fail("--script needs a file");
            o.script = fs::path(v);
        } else if (a == "--record") {
            // value() succeeds on an empty argument, as in --record "", so emptiness needs its own
            // test.
            if (!value(v) || v.empty()) return fail("--record needs a file");
            o.record = fs::path(v);
        } else if (a == "--settings") {
            if (!value(v)) return fail("--settings needs a file");
            o.settingsFile = fs::path(v);
        } else if (a == "--data-dir") {
            if (!value(v)) return fail("--data-dir needs a directory");
            o.dataDir = fs::path(v);
        } else if (a == "--asset-root") {
            if (!value(v)) return fail("--asset-root needs a directory");
            o.assetRoots.emplace_back(v);
        } else if (a == "--set") {
            if (!value(v)) return fail("--set needs KEY=VALUE");
            // Splits at the first equals sign. "volume=0.5" gives the key volume and the float
            // 0.5, while "a=b=1" leaves "b=1" as the value, which is not a number and is refused.
            // A leading equals sign would mean an empty key.
            const auto eq = v.find('=');
            if (eq == std::string::npos || eq == 0) return fail("--set needs KEY=VALUE, found " + v);
            auto parsed = parseSettingValue(v.substr(eq + 1));
            if (!parsed) return fail("--set " + v + ": the value must be an integer or a float");
            // Entries are appended in the order given, and a repeated key is kept as a second
            // entry.
            o.settings.push_back({v.substr(0, eq), *parsed});
        } else if (a == "--window") {
            // A missing value and a value without an x both end up as npos, and so share the one
            // error message below.
            const auto x = value(v) ? v.find('x') : std::string::npos;
            int w = 0, h = 0;
            bool ok = x != std::string::npos;
            if (ok) {
                // Both numbers must fill their side completely. In "1280x720" the x is at index 4,
                // so the width has to end there and the height at the end of the text;
                // "1280x720x2" fails because the height stops at the second x.
                auto [we, wc] = std::from_chars(v.data(), v.data() + x, w);
                auto [he, hc] = std::from_chars(v.data() + x + 1, v.data() + v.size(), h);
                ok = wc == std::errc() && we == v.data() + x && hc == std::errc() && he == v.data() + v.size();
            }
            if (!ok || w < 64 || h < 64 || w > 16384 || h > 16384)
                return fail("--window needs WIDTHxHEIGHT in pixels, 64 to 16384 each (for example 1280x720)");
            o.windowWidth = w;
            o.windowHeight = h;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--screenshot") {
            if (!value(v) || v.empty()) return fail("--screenshot needs a file");
            o.screenshot = fs::path(v);
        } else if (a == "--after") {
            double s;
            if (!value(v) || !parseDouble(v, s) || s < 0) return fail("--after needs a number of seconds, 0 or more");
            o.screenshotAfter = s;
            o.afterGiven = true;
        } else if (a == "--frame-stats") {
            if (!value(v)) return fail("--frame-stats needs a whole number of frames");
            std::uint64_t n = 0;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            // Unlike --frames, a count of 0 is refused here, since percentiles need at least one
            // frame.
            if (ec != std::errc() || end != v.data() + v.size() || n == 0)
                return fail("--frame-stats needs a whole number of frames above 0, found " + v);
            o.frameStats = n;
        } else if (a == "--render-scale") {
            double s;
            // The limits are tested on the double, before the value is narrowed to float.
            if (!value(v) || !parseDouble(v, s) || s < 0.5 || s > 1.0)
                return fail("--render-scale needs a number from 0.5 to 1 (1 draws the scene at the window's full size)");
            o.renderScale = float(s);
        } else {
            return fail("unknown option " + a + " (see --help)");
        }
    }
    // Checked after the loop, so the options may come in either order on the command line.
    if (o.mode.has_value() != o.level.has_value()) return fail("--mode and --level go together");
    if (o.afterGiven && !o.screenshot) return fail("--after goes with --screenshot");
    if (o.headless && (o.screenshot || o.frameStats || o.fullscreen || o.renderScale))
        return fail("--screenshot, --frame-stats, --fullscreen and --render-scale need the window: leave out --headless");
    // A headless run without one of these would end only if the game itself asked to quit. Help
    // and version are exempt because run() answers them before a world is created.
    if (o.headless && !o.seconds && !o.frames && !o.script && !o.help && !o.version)
        return fail("--headless needs --seconds, --frames or --script to know when to stop");
    return result;
}

// The first source that is set wins: the option, VELMORRA_DATA_DIR, XDG_DATA_HOME, HOME, then the
// account's home. An environment variable that is set but empty counts as unset. With
// XDG_DATA_HOME=/x the result is /x/velmorra, whereas VELMORRA_DATA_DIR is used as it stands.
fs::path resolveDataDir(const Options& options) {
    if (options.dataDir) return *options.dataDir;
    if (const char* env = std::getenv("VELMORRA_DATA_DIR"); env && *env) return fs::path(env);
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "velmorra";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/velmorra";
    // No HOME in the environment (a service, a stripped-down shell): the account's own home still
    // is the right place. Never the working directory, which may be anywhere, shared or read-only.
    if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir && *account->pw_dir)
        return fs::path(account->pw_dir) / ".local/share/velmorra";
    // An empty path means no directory was found; callers must test for it, as writeBugReport
    // does.
    return {};
}

// Uses the same precedence of option, environment and default. The option or VELMORRA_SETTINGS
// moves only the settings file, not the data directory. Pass a dataDir that is already resolved
// and not empty, since an empty one would give a name relative to the working directory.
fs::path resolveSettingsFile(const Options& options, const fs::path& dataDir) {
    if (options.settingsFile) return *options.settingsFile;
    if (const char* env = std::getenv("VELMORRA_SETTINGS"); env && *env) return fs::path(env);
    return dataDir / "settings.json";
}

}  // namespace app
