// `velmorra check` looks into materials, animators, clips and sprite sheets
// too: each broken file is an error naming the file and the place in it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetRegistry.h"
#include "engine/assets/AssetFiles.h"

namespace {

namespace fs = std::filesystem;

// Runs checkAssetFolders over asset roots and compares the errors it returns. One test expects
// none from the fixture and default roots; the other writes a temporary root of five broken files
// and a good one, then looks up each error by file and JSON pointer. Both go through checkRoot,
// which builds a new registry per call, and print the errors with describe when an expectation
// fails.
const std::string kFixtures = std::string(VELMORRA_TEST_FIXTURES) + "/present";

std::vector<engine::LoadError> checkRoot(const fs::path& root, std::size_t* files = nullptr) {
    engine::AssetRegistry assets({root, engine::AssetRegistry::defaultRoot()});
    return engine::checkAssetFolders(root, assets, files);
}

std::string describe(const std::vector<engine::LoadError>& errors) {
    std::string out;
    for (const auto& e : errors) out += e.text() + "\n";
    return out;
}

TEST(AssetCheck, TheFixtureAndShippedAssetsAreClean) {
    std::size_t files = 0;
    auto errors = checkRoot(kFixtures, &files);
    EXPECT_TRUE(errors.empty()) << describe(errors);
    EXPECT_EQ(files, 8u) << "one animator, four clips, two materials and a sprite sheet";
    errors = checkRoot(engine::AssetRegistry::defaultRoot());
    EXPECT_TRUE(errors.empty()) << describe(errors);
}

TEST(AssetCheck, EveryBrokenFileIsReportedWithItsPlace) {
    const fs::path root = fs::temp_directory_path() / "velmorra-asset-check";
    // Files left by a run that stopped early would change the counts below.
    fs::remove_all(root);
    struct File {
        const char* path;
        const char* json;
        // The place the error must name: "" stands for the file as a whole, nullptr for a file
        // that must give no error.
        const char* pointer;
    };
    const File files[] = {
        {"materials/a.json", R"({"kind": "material", "textures": {"_MainTex": "texture:gone"}})", "/textures/_MainTex"},
        {"materials/deep/b.json", R"({"kind": "material", "colour": "red"})", "/colour"},
        {"animators/c.json", R"({"kind": "animator", "layers": [{"name": "B", "states": [{"name": "s", "clip": "clip:gone"}]}]})",
         "/layers/0/states/0/clip"},
        {"animation/d.json", R"({"kind": "clip", "length": 0})", "/length"},
        {"sprites/e.json", R"({"kind": "sprite"})", ""},  // no e.png beside it
        {"materials/fine.json", R"({"kind": "material"})", nullptr},
    };
    for (const auto& f : files) {
        fs::create_directories((root / f.path).parent_path());
        std::ofstream(root / f.path) << f.json;
    }
    std::size_t checked = 0;
    const auto errors = checkRoot(root, &checked);
    EXPECT_EQ(checked, 6u);
    // The paths differ, so five matches in the loop below use up these five errors and leave none
    // for fine.json.
    ASSERT_EQ(errors.size(), 5u) << describe(errors);
    for (const auto& f : files) {
        // Must come before the comparison, as a std::string may not be compared with a null
        // pointer.
        if (!f.pointer) continue;
        const std::string file = (root / f.path).string();
        const bool found = std::any_of(errors.begin(), errors.end(), [&](const engine::LoadError& e) {
            return e.file == file && e.pointer == f.pointer;
        });
        EXPECT_TRUE(found) << f.path << " " << f.pointer << "\n" << describe(errors);
    }
    fs::remove_all(root);
}

}  // namespace
