// PNG textures keep their picture the right way up, and sprites are
// rectangles of them: the whole image, or what a sheet file beside it says.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene3d/Scene3DSystem.h"

namespace {

namespace fs = std::filesystem;
using engine::Colour;

const std::string kFixtures = std::string(VELMORRA_TEST_FIXTURES) + "/present";

// The member order matters: log and scope are built before the world and destroyed after it, so
// messages from the world's whole lifetime are captured.
class TexturesAndSprites : public ::testing::Test {
protected:
    void SetUp() override { world.assets().addRootFront(kFixtures); }
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope{log};
    engine::World world;
};

// Row 0 is the bottom of the picture, while a PNG file stores its top row first. A loader that
// kept the file's order would return red at (0, 0) instead of blue.
TEST_F(TexturesAndSprites, PixelsAreAddressedFromTheBottomLeft) {
    // The file's top row is red, green; its bottom row blue, white.
    auto t = engine::scene3d(world).texture("livery_police");
    ASSERT_FALSE(t->isPlaceholder());
    ASSERT_EQ(t->width(), 2);
    ASSERT_EQ(t->height(), 2);
    EXPECT_EQ(t->pixel(0, 0), (Colour{0, 0, 1, 1}));
    EXPECT_EQ(t->pixel(1, 0), (Colour{1, 1, 1, 1}));
    EXPECT_EQ(t->pixel(0, 1), (Colour{1, 0, 0, 1}));
    EXPECT_EQ(t->pixel(1, 1), (Colour{0, 1, 0, 1}));
    EXPECT_EQ(t->pixel(2, 0), Colour::clear()) << "outside the image";
}

// Both results of the first comparison exist at the same time, so equality means one shared
// object. After clearAssets the same name must load again and not end up as a placeholder.
TEST_F(TexturesAndSprites, ATextureIsLoadedOncePerWorld) {
    auto& s = engine::scene3d(world);
    EXPECT_EQ(s.texture("livery_police"), s.texture("livery_police"));
    s.clearAssets();
    auto again = s.texture("livery_police");
    EXPECT_FALSE(again->isPlaceholder());
}

TEST_F(TexturesAndSprites, ASpriteWithoutASheetIsTheWholeImage) {
    auto sprite = engine::scene3d(world).sprite(engine::SpriteAsset{"ui/lock"});
    ASSERT_FALSE(sprite->isPlaceholder());
    // The rectangle holds x, y, width and height in pixels, while uvRect holds two corners in the
    // 0 to 1 range.
    EXPECT_EQ(sprite->rect(), glm::vec4(0, 0, 4, 2));
    EXPECT_EQ(sprite->uvRect(), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(sprite->pivot(), glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->path(), "ui/lock");
}

TEST_F(TexturesAndSprites, ASheetNamesTheRectanglePivotAndScale) {
    // The sheet image is black on its left half and half-transparent yellow on its right.
    auto sprite = engine::scene3d(world).sprite(engine::SpriteAsset{"ui/sheet"});
    ASSERT_FALSE(sprite->isPlaceholder());
    EXPECT_EQ(sprite->rect(), glm::vec4(4, 0, 4, 4));
    // The image is 8 × 4, so the rectangle at x = 4 with width 4 runs from 4/8 = 0.5 to 8/8 = 1 in
    // u, and over the full height in v.
    EXPECT_EQ(sprite->uvRect(), glm::vec4(0.5f, 0, 1, 1));
    EXPECT_EQ(sprite->pivot(), glm::vec2(0.5f, 0.0f));
    EXPECT_FLOAT_EQ(sprite->pixelsPerUnit(), 50.0f);
    const auto& rect = sprite->rect();
    // Reads the texture at the rectangle's own corner, which ties the sprite's coordinates to the
    // right picture half. A mirrored or shifted rectangle would hit the black half.
    const Colour inside = sprite->texture()->pixel(static_cast<int>(rect.x), static_cast<int>(rect.y));
    EXPECT_EQ(inside.r, 1.0f);
    EXPECT_NEAR(inside.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(sprite->texture()->pixel(0, 0), (Colour{0, 0, 0, 1}));
}

// The warning is a fragment to look for in the captured log, not the whole message.
struct BadSheet {
    const char* name;
    const char* json;
    const char* warning;
};

class BadSpriteSheet : public ::testing::TestWithParam<BadSheet> {};

TEST_P(BadSpriteSheet, FallsBackToTheWholeImageWithAWarning) {
    // The case name is part of the directory, so cases that run side by side do not overwrite each
    // other's sheet.
    const fs::path root = fs::temp_directory_path() / ("velmorra-sheet-" + std::string(GetParam().name));
    fs::create_directories(root / "sprites");
    // Overwriting is allowed because an interrupted run may have left the directory behind, and
    // copy_file would otherwise fail on the existing file.
    fs::copy_file(kFixtures + "/sprites/ui/sheet.png", root / "sprites" / "odd.png", fs::copy_options::overwrite_existing);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the sprite is loaded.
    std::ofstream(root / "sprites" / "odd.json") << GetParam().json;

    engine::World world;
    world.assets().addRootFront(root);
    auto log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(log);
    auto sprite = engine::scene3d(world).sprite(engine::SpriteAsset{"odd"});
    EXPECT_FALSE(sprite->isPlaceholder()) << "the picture itself is fine";
    // Whatever the sheet says, the result is the full 8 × 4 image, so no part of a rejected
    // rectangle may be kept.
    EXPECT_EQ(sprite->rect(), glm::vec4(0, 0, 8, 4));
    EXPECT_TRUE(log->containsText(GetParam().warning));
    fs::remove_all(root);
}

// In RectOutside the rectangle starts inside the image but ends at 6 + 4 = 10, past the width of
// 8. The others fail on a negative width, a key the format does not have, and a sheet of another
// kind.
INSTANTIATE_TEST_SUITE_P(
    Scene3D, BadSpriteSheet,
    ::testing::Values(BadSheet{"RectOutside", R"({"kind": "sprite", "rect": [6, 0, 4, 4]})", "reaches outside the 8x4 image"},
                      BadSheet{"NegativeSize", R"({"kind": "sprite", "rect": [0, 0, -1, 4]})", "/rect"},
                      BadSheet{"UnknownKey", R"({"kind": "sprite", "border": [1, 1, 1, 1]})", "unknown key \"border\""},
                      BadSheet{"WrongKind", R"({"kind": "material"})", "expected \"sprite\""}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
