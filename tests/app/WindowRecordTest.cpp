// A session recorded in the window (under Xvfb, on the wall clock) replays
// headless from the recording alone to the same settings store.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/Application.h"
#include "engine/render/RenderTestSupport.h"  // tests/engine/render

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(WindowRecord, AWindowSessionReplaysHeadlessToTheSameStore) {
    VELMORRA_NEEDS_DISPLAY();
    const fs::path dir = fs::temp_directory_path() / ("velmorra-window-record-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    rendertest::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    // Taps, a held press and a drag, on whatever frame times the wall clock gives.
    std::ofstream(dir / "play.vms") << "tap Canvas/Tap\nwait 0.2\npress Canvas/Hold\nwait 0.3\nrelease Canvas/Hold\n"
                                       "drag Canvas/Volume 150 0\nwait 0.1\n";
    ASSERT_EQ(app::run({"--scene", "UiHarness", "--asset-root", VELMORRA_TEST_FIXTURES, "--data-dir",
                        (dir / "window").string(), "--window", "1280x720", "--script", (dir / "play.vms").string(),
                        "--record", (dir / "session.vms").string()}),
              app::kExitOk);
    const std::string session = readAll(dir / "session.vms");
    EXPECT_NE(session.find("\nframe-time "), std::string::npos) << "the wall clock's frame times are in the recording";

    ASSERT_EQ(app::run({"--headless", "--asset-root", VELMORRA_TEST_FIXTURES, "--data-dir",
                        (dir / "replay").string(), "--script", (dir / "session.vms").string()}),
              app::kExitOk);
    const std::string played = readAll(dir / "window" / "settings.json");
    EXPECT_NE(played.find("\"Taps\": 1"), std::string::npos) << played;
    EXPECT_NE(played.find("\"Volume\""), std::string::npos) << played;
    EXPECT_EQ(readAll(dir / "replay" / "settings.json"), played);
    fs::remove_all(dir);
}

}  // namespace
