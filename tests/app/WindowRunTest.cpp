// The velmorra executable's window mode as a player (or a script) uses it:
// a screenshot of a fixture scene under Xvfb, the one-line refusal without a
// display, the window-only harness command in a headless run, and the
// window's command-line flags.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Harness.h"
#include "app/Window.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderTestSupport.h"  // tests/engine/render
#include "engine/scene3d/Texture.h"

namespace fs = std::filesystem;

namespace {

// Runs the application inside the test process through app::run and judges it by its exit status,
// captured stderr, the decoded screenshot and the log in the data directory. The flag tests work
// on the result of app::parseCommandLine, apart from one refused value passed to app::run for its
// exit status, and the script test builds a Harness on a bare World. The screenshot tests ask for
// a display first, and each of their runs gets a fresh directory from scratch.
const std::string kFixtures = std::string(VELMORRA_TEST_FIXTURES) + "/render";

// The process id keeps test processes running side by side apart, and the name does so for runs
// within one process. The directory is emptied before use, so a picture or log left by an earlier
// run cannot satisfy a check.
fs::path scratch(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("velmorra-window-" + std::to_string(::getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(WindowRun, AScreenshotOfTheFixtureSceneIsThePictureTheWindowShowed) {
    VELMORRA_NEEDS_DISPLAY();
    const fs::path dir = scratch("shot");
    const fs::path png = dir / "shot.png";
    // The dummy driver lets SDL open audio without a sound device; the guard is a named local so
    // that it covers the run below.
    rendertest::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    const int status = app::run({"--scene", "RenderFixture", "--asset-root", kFixtures, "--data-dir", (dir / "data").string(),
                                 "--window", "400x240", "--screenshot", png.string(), "--after", "0.25"});
    ASSERT_EQ(status, 0);
    std::string error;
    auto image = engine::Texture::decodePng(png, "shot", error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width(), 400);
    EXPECT_EQ(image->height(), 240);
    std::set<std::uint32_t> colours;
    // Each pixel is four bytes, and the first three are packed into one number: 255, 128, 0 counts
    // as 0xFF8000, and alpha adds no colours. Testing i + 3 keeps the reads inside the buffer, an
    // empty one included.
    for (std::size_t i = 0; i + 3 < image->pixels().size(); i += 4) {
        const auto* p = &image->pixels()[i];
        colours.insert(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
    }
    // The panel at the top left (drawn blue over the sky), the white box in the middle: not a blank picture.
    const engine::Colour panel = image->pixel(30, 240 - 30);
    EXPECT_GT(panel.b, panel.r + 0.15f) << "the interface panel";
    // Rows count from the bottom, so 240 minus the distance from the top gives y: 150 down is row
    // 90, as 30 down was row 210 for the panel.
    const engine::Colour box = image->pixel(200, 240 - 150);
    EXPECT_GT(box.r + box.g + box.b, 1.5f) << "the lit white box";
    EXPECT_GT(colours.size(), 50u);
}

TEST(WindowRun, WithNoDisplayItSaysSoInOneLineAndSuggestsHeadless) {
    // SDL can reach a display through X11, through Wayland or through a driver named in the
    // environment, so all three variables are overridden; leaving one set could let the window
    // open.
    rendertest::ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr),
        driver("SDL_VIDEODRIVER", nullptr);
    const fs::path dir = scratch("nodisplay");
    testing::internal::CaptureStderr();
    const int status = app::run({"--scene", "RenderFixture", "--asset-root", kFixtures, "--data-dir", dir.string()});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, app::kExitNoDisplay);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
}

// The command can fail at two points. Without a file name the parser rejects the script; with one
// the script parses, and the failure comes only when the harness, which has no window here,
// reaches the command.
TEST(WindowRun, TheScreenshotCommandInAHeadlessRunFailsSayingWhy) {
    std::string error;
    EXPECT_FALSE(app::Script::parse("screenshot\n", "x.vms", error));
    EXPECT_NE(error.find("screenshot needs a file"), std::string::npos) << error;
    auto script = app::Script::parse("screenshot /tmp/never.png\n", "shot.vms", error);
    ASSERT_TRUE(script) << error;
    engine::World world;
    engine::CaptureLogSink log;
    app::Harness harness(world, log, *script);
    testing::internal::CaptureStderr();
    // One advance is enough to reach the only command, and its failure is counted and printed
    // rather than thrown.
    harness.advance();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(harness.failures(), 1);
    EXPECT_NE(err.find("found a headless run"), std::string::npos) << err;
}

TEST(WindowRun, TheWindowFlagsParseAndBadOnesAreRefused) {
    auto ok = app::parseCommandLine({"--window", "800x600", "--fullscreen", "--screenshot", "a.png", "--after", "2.5"});
    ASSERT_TRUE(ok.error.empty()) << ok.error;
    EXPECT_EQ(ok.options.windowWidth, 800);
    EXPECT_EQ(ok.options.windowHeight, 600);
    EXPECT_TRUE(ok.options.fullscreen);
    EXPECT_EQ(ok.options.screenshot, fs::path("a.png"));
    EXPECT_DOUBLE_EQ(ok.options.screenshotAfter, 2.5);
    EXPECT_EQ(app::parseCommandLine({"--frame-stats", "300"}).options.frameStats, 300u);
    // Each row pairs arguments with a fragment the error must contain. 10x10 has the right form
    // but is refused all the same, so the size is checked too; 800x600x2 begins with a valid size,
    // so the parser must read to the end.
    const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
        {{"--window", "800"}, "--window needs WIDTHxHEIGHT"},
        {{"--window", "10x10"}, "--window needs WIDTHxHEIGHT"},
        {{"--window", "800x600x2"}, "--window needs WIDTHxHEIGHT"},
        {{"--after", "1"}, "--after goes with --screenshot"},
        {{"--screenshot", "a.png", "--after", "-1"}, "--after needs a number"},
        {{"--frame-stats", "0"}, "--frame-stats needs a whole number"},
        {{"--headless", "--seconds", "1", "--screenshot", "a.png"}, "need the window"},
    };
    for (const auto& [args, message] : bad) {
        const auto parsed = app::parseCommandLine(args);
        EXPECT_NE(parsed.error.find(message), std::string::npos) << args[0] << ": " << parsed.error;
    }
}

TEST(WindowRun, TheRenderScaleFlagTakesHalfToOneAndRefusesAnythingElse) {
    struct Case {
        std::vector<std::string> args;
        std::optional<float> scale;  // none: refused
    };
    // Both ends of the range are accepted, and their neighbours 0.49 and 1.01 are not. nan needs
    // its own row because it compares false with both bounds, so testing for below 0.5 or above 1
    // would let it in; 0.5x catches a parser that stops at the first odd character.
    const Case cases[] = {
        {{"--render-scale", "0.5"}, 0.5f},     {{"--render-scale", "0.75"}, 0.75f},
        {{"--render-scale", "1"}, 1.0f},       {{"--render-scale", "1.0"}, 1.0f},
        {{"--render-scale", "5e-1"}, 0.5f},    {{"--render-scale", "0.49"}, std::nullopt},
        {{"--render-scale", "1.01"}, std::nullopt}, {{"--render-scale", "0"}, std::nullopt},
        {{"--render-scale", "-0.5"}, std::nullopt}, {{"--render-scale", "half"}, std::nullopt},
        {{"--render-scale", "0.5x"}, std::nullopt}, {{"--render-scale", "nan"}, std::nullopt},
        {{"--render-scale", "inf"}, std::nullopt},  {{"--render-scale", ""}, std::nullopt},
        {{"--render-scale"}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = app::parseCommandLine(c.args);
        // The last case has no second argument, so its label must not read args[1].
        const std::string what = c.args.size() > 1 ? "\"" + c.args[1] + "\"" : "(no value)";
        if (c.scale) {
            EXPECT_TRUE(parsed.error.empty()) << what << ": " << parsed.error;
            EXPECT_EQ(parsed.options.renderScale, c.scale) << what;
        } else {
            EXPECT_NE(parsed.error.find("--render-scale needs a number from 0.5 to 1"), std::string::npos)
                << what << ": " << parsed.error;
        }
    }
    // The option stays empty, not 1, when the flag is absent, so an unset scale can be told from a
    // chosen full one.
    EXPECT_FALSE(app::parseCommandLine({}).options.renderScale) << "no flag: the setting or the machine decides";
    const auto headless = app::parseCommandLine({"--headless", "--seconds", "1", "--render-scale", "0.5"});
    EXPECT_NE(headless.error.find("need the window"), std::string::npos) << headless.error;
    // A refused value is a bad command line, exit status 2 like every other bad flag.
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::run({"--render-scale", "2"}), 2);
    testing::internal::GetCapturedStderr();
}

// The stored setting and the flag reach the renderer (the log names the scale used), and the
// screenshot is the window's size whatever the scale.
TEST(WindowRun, TheStoredRenderScaleOrTheFlagChoosesTheScaleAndTheScreenshotKeepsTheWindowsSize) {
    VELMORRA_NEEDS_DISPLAY();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* logged;  // in the render quality line
        bool warned;         // the stored value was out of range
    };
    // A stored 3.5 is drawn at 1.00 rather than refused, unlike an out-of-range flag, and that row
    // alone expects the warning. The setting 1 must work without a decimal point, and in the last
    // row the flag's 0.6 beats the stored 1.0.
    const Case cases[] = {
        {"setting", {"--set", "RenderScale=0.5"}, "drawn at 0.50 of the window's size (the player's RenderScale)", false},
        {"whole-number setting", {"--set", "RenderScale=1"}, "drawn at 1.00 of the window's size (the player's RenderScale)", false},
        {"setting out of range", {"--set", "RenderScale=3.5"}, "drawn at 1.00 of the window's size (the player's RenderScale)", true},
        {"flag over setting", {"--set", "RenderScale=1.0", "--render-scale", "0.6"}, "drawn at 0.60 of the window's size (the player's RenderScale)", false},
    };
    rendertest::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    for (const Case& c : cases) {
        std::string dirName = c.name;
        std::replace(dirName.begin(), dirName.end(), ' ', '-');
        const fs::path dir = scratch("scale-" + dirName);
        const fs::path png = dir / "shot.png";
        std::vector<std::string> args = {"--scene", "RenderFixture", "--asset-root", kFixtures, "--data-dir",
                                         (dir / "data").string(), "--window", "400x240", "--screenshot", png.string(),
                                         "--after", "0.1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        testing::internal::CaptureStderr();
        const int status = app::run(args);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(status, 0) << c.name << ": " << err;
        std::string error;
        auto image = engine::Texture::decodePng(png, "shot", error);
        ASSERT_TRUE(image) << c.name << ": " << error;
        EXPECT_EQ(image->width(), 400) << c.name;
        EXPECT_EQ(image->height(), 240) << c.name;
        std::ifstream logFile(dir / "data" / "velmorra.log");
        const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << ":\n" << log;
        // Comparing the search result with warned checks both directions: the warning must be
        // there for 3.5 and absent for the other rows.
        EXPECT_EQ(log.find("the stored RenderScale 3.5 is outside 0.5..1; the scene is drawn at 1") != std::string::npos,
                  c.warned)
            << c.name << ":\n" << log;
    }
}

}  // namespace
