// The gameplay scene in a real window of odd shapes (tiny, very wide, tall):
// the instruction box is tapped through the window's own input path, she
// walks, the HUD's pointer and the minimap run, and the picture comes out the
// window's size: the game goes on at any size the player drags the window to.

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/Application.h"
#include "engine/render/RenderTestSupport.h"  // tests/engine/render
#include "engine/scene3d/Texture.h"

namespace fs = std::filesystem;

namespace {

struct ShapeCase {
    const char* name;
    int width, height;
};

class PlayWindowShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PlayWindowShapes, TheLevelPlaysOnAndTheShotIsTheWindowsSize) {
    VELMORRA_NEEDS_DISPLAY();
    const ShapeCase& c = GetParam();
    const fs::path dir = fs::temp_directory_path() / ("velmorra-shapes-" + std::to_string(::getpid())) / c.name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path png = dir / "shot.png";
    const fs::path script = dir / "play.vms";
    std::ofstream(script) << "wait-until expect-interactable PopupCanvas/InfoBox/OK true timeout 5\n"
                             // The box pops in: a window's first frames are slow, so the tween jumps between
                             // a tap's press and release; a player taps once it has settled.
                             "wait 0.5\n"
                             "tap PopupCanvas/InfoBox/OK\n"
                             "wait-until expect-active GameCanvas/Joystick true timeout 5\n"
                             "axis Vertical 1\n"
                             "wait 0.5\n"
                             "axis Vertical 0\n"
                             "wait-until expect-active \"GameCanvas/MiniMap/Minimap icon: Behind\" true timeout 2\n"
                             "expect-no-error\n"
                             "screenshot " + png.string() + "\n";
    rendertest::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    const int status = app::run({"--mode", "0", "--level", "0", "--asset-root",
                                 std::string(VELMORRA_TEST_FIXTURES) + "/hud", "--data-dir", (dir / "data").string(),
                                 "--window", size, "--script", script.string()});
    ASSERT_EQ(status, 0);
    std::string error;
    auto image = engine::Texture::decodePng(png, "shot", error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width(), c.width);
    EXPECT_EQ(image->height(), c.height);
    fs::remove_all(dir.parent_path());
}

INSTANTIATE_TEST_SUITE_P(Window, PlayWindowShapes,
                         ::testing::Values(ShapeCase{"Tiny", 96, 64}, ShapeCase{"VeryWide", 3200, 400},
                                           ShapeCase{"Tall", 360, 900}),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

}  // namespace
