// Scene files built to hurt: deep nesting, numbers out of range, includes that
// multiply. Each gets one clear error naming the file and the place, builds
// nothing, and costs no more than reading it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/assets/AssetRegistry.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/JsonInput.h"
#include "support/TestComponents.h"

using engine::SceneLoader;
using engine::World;
namespace fs = std::filesystem;

namespace {

// Writes oversized or runaway scene files into a temporary asset root and runs SceneLoader::check
// on them, expecting errors and an empty world. The helper functions assemble the JSON text,
// TempAssets puts it on disk and removes it afterwards, and the returned errors are compared by
// file, JSON pointer and message. One parameterised suite covers faults inside a single file.
// Separate tests cover chains and doublings of templates and includes, where each file is small
// and only the expanded whole is too large.
struct TempAssets {
    fs::path root;
    TempAssets() {
        // The running test's name and the process id keep parallel runs apart. current_test_info()
        // is null outside a test, so this struct can only be built inside one. A parameterised
        // test has a slash in its name, which makes root two folders deep.
        root = fs::temp_directory_path() /
               (std::string("velmorra-limits-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "templates");
    }
    ~TempAssets() { fs::remove_all(root); }
    fs::path write(const std::string& relative, const std::string& text) const {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        // Binary mode writes the bytes exactly as given, so columns in parser messages can be
        // counted from the test's own text.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

// Gives an empty string when there are no errors, so comparing with "" both checks for success and
// prints whatever went wrong.
std::string allText(const std::vector<engine::LoadError>& errors) {
    std::string all;
    for (const auto& e : errors) all += e.text() + "\n";
    return all;
}

// `depth` objects, each the only child of the one before.
std::string nestedObjects(int depth) {
    // Each object adds two levels of JSON nesting, its own braces and its children list. A depth
    // of 2 gives an object whose list holds one object with an empty list.
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += R"({"name": "n", "children": [)";
        close += "]}";
    }
    return open + close;
}

std::string scene(const std::string& objects) { return R"({"kind": "scene", "objects": [)" + objects + "]}"; }
const std::string kTarget = R"({"id": "a", "name": "A", "components": [{"type": "Counter"}]})";
// Takes a raw key and value and puts them into the second object, after kTarget. That is why the
// pointers of these cases start with /objects/1/components/0.
std::string withField(const std::string& field) {
    return scene(kTarget + R"(, {"name": "B", "components": [{"type": "Everything", )" + field + "}]}");
}

struct LimitCase {
    const char* name;
    std::string text;
    // Compared exactly. It is empty when parsing itself fails, since there is then no document to
    // point into.
    const char* pointer;
    const char* message;
};

class SceneFileLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(SceneFileLimits, AreReportedWithTheFileAndThePlace) {
    TempAssets assets;
    const fs::path file = assets.write("scenes/Hostile.json", GetParam().text);
    World world;
    world.assets().addRootFront(assets.root);
    SceneLoader loader(world, world.assets());
    const auto errors = loader.check(file, nullptr);
    bool found = false;
    for (const auto& e : errors) {
        EXPECT_EQ(e.file, file.string());
        EXPECT_LE(e.message.size(), 300u) << "a message quotes a short prefix, never the whole value";
        // Pointer and message must match in the same error. Other errors may stand beside it, but
        // they too must name this file and stay short.
        found = found || (e.pointer == GetParam().pointer && e.message.find(GetParam().message) != std::string::npos);
    }
    EXPECT_TRUE(found) << "wanted " << GetParam().pointer << ": " << GetParam().message << "\ngot:\n"
                       << allText(errors).substr(0, 2000);
    EXPECT_EQ(world.objectCount(), 0u) << "a failed build leaves nothing behind";
}

// The columns follow from the helpers' text. For 1e999, 30 characters open the scene, 61 are
// kTarget, 54 open the second object and 14 are the field, so the number ends at column 159. For
// the nested children, the scene opens 2 levels in 30 characters and each object 2 more in 27:
// after 63 objects that is 128 levels and 1731 characters, so the bracket at column 1732 is one
// too many. Rewording a helper moves these numbers.
INSTANTIATE_TEST_SUITE_P(
    Hostile, SceneFileLimits,
    ::testing::Values(
        LimitCase{"overflowing number", withField(R"("Speed": 1e999)"), "",
                  "invalid JSON at line 1, column 159: number overflow parsing '1e999'"},
        LimitCase{"six bytes", "2e615o", "", "invalid JSON at line 1, column 5: number overflow parsing '2e615'"},
        LimitCase{"float beyond float range", withField(R"("Speed": 1e300)"), "/objects/1/components/0/Speed",
                  "expected a number within the range of a float, found 1e+300"},
        LimitCase{"vector beyond float range", withField(R"("Offset": [0, -1e39, 0])"),
                  "/objects/1/components/0/Offset", "expected a vector [x, y, z] within the range of a float"},
        LimitCase{"colour beyond float range", withField(R"("Tint": [1e39, 0, 0])"), "/objects/1/components/0/Tint",
                  "expected a colour"},
        LimitCase{"10000 nested children", scene(nestedObjects(10000)), "",
                  "invalid JSON at line 1, column 1732: nested deeper than 128 levels of arrays and objects"},
        LimitCase{"deep value inside a field",
                  withField(R"("Numbers": )" + std::string(100000, '[') + std::string(100000, ']')), "",
                  "nested deeper than 128 levels"},
        LimitCase{"particle count past the limit",
                  scene(R"({"name": "P", "components": [{"type": "ParticleSystem", "MaxParticles": 2147483647}]})"),
                  "/objects/0/components/0/MaxParticles", "expected an integer from 0 to 10000, found 2147483647"},
        LimitCase{"particle rate past the limit",
                  scene(R"({"name": "P", "components": [{"type": "ParticleSystem", "EmissionRate": 1e9}]})"),
                  "/objects/0/components/0/EmissionRate", "expected a number from 0.0 to 10000.0, found 1000000000.0"},
        LimitCase{"negative particle count",
                  scene(R"({"name": "P", "components": [{"type": "ParticleSystem", "MaxParticles": -1}]})"),
                  "/objects/0/components/0/MaxParticles", "expected an integer from 0 to 10000, found -1"},
        LimitCase{"font size past the limit",
                  scene(R"({"name": "T", "components": [{"type": "Text", "FontSize": 100000}]})"),
                  "/objects/0/components/0/FontSize", "expected an integer from 1 to 1024, found 100000"},
        LimitCase{"huge value in a field", withField(R"("Text": [")" + std::string(1 << 20, 'x') + "\"]"),
                  "/objects/1/components/0/Text", "expected a string, found [\"xxxx"}),
    [](const auto& info) {
        std::string name = info.param.name;
        // Test names may not hold spaces or punctuation, so "six bytes" becomes six_bytes. Case
        // names must still differ after this. The cast matters because isalnum is undefined for
        // negative char values.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// Within one file the JSON limit comes first: 128 levels leave room for at most 63 nested objects.
// Each template file is parsed on its own and starts that count afresh, so only a chain of them
// can reach the object limit.
TEST(SceneLimits, ObjectsNestDeeperThanTheLimitOnlyThroughTemplatesAndAreRefusedThere) {
    // Each template holds the next as its only child: the tree is as deep as the chain is long.
    TempAssets assets;
    // With the limit at 64 this writes t0 to t71. From t0 the object of t63 is the 64th level, so
    // t64 is the first one refused. The scene below that starts at t8 has exactly 64 levels, so
    // the 8 here and the t8 there must change together.
    const int chain = SceneLoader::kMaxObjectDepth + 8;
    for (int i = 0; i < chain; ++i)
        assets.write("templates/chain/t" + std::to_string(i) + ".json",
                     R"({"kind": "template", "root": {"name": "t", "children": [)" +
                         (i + 1 < chain ? R"({"template": "chain/t)" + std::to_string(i + 1) + "\"}" : "") + "]}}");
    const fs::path file = assets.write("scenes/Deep.json", scene(R"({"template": "chain/t0"})"));
    World world;
    world.assets().addRootFront(assets.root);
    SceneLoader loader(world, world.assets());
    const auto errors = loader.check(file, nullptr);
    const std::string deepest = (assets.root / "templates/chain" /
                                 ("t" + std::to_string(SceneLoader::kMaxObjectDepth) + ".json"))
                                    .string();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front().file, deepest) << allText(errors);
    EXPECT_EQ(errors.front().pointer, "/root");
    EXPECT_EQ(errors.front().message, "objects nested deeper than 64 levels");
    EXPECT_EQ(world.objectCount(), 0u);

    // One level less is a tree like any other.
    const fs::path fits = assets.write("scenes/Fits.json", scene(R"({"template": "chain/t8"})"));
    EXPECT_EQ(allText(loader.check(fits, nullptr)), "");
}

TEST(SceneLimits, IncludesThatMultiplyStopAtTheExpansionLimitNamingTheFile) {
    // 23 fragments, each including the next twice: 2^23 includes if nothing stopped it.
    TempAssets assets;
    const int levels = 23;
    // No fragment includes itself, so a check for loops does not help here. Fragment f0 is reached
    // once, f1 twice, f2 four times and so on: 23 small files expand to millions of includes.
    for (int i = 0; i < levels; ++i) {
        const std::string next = R"({"include": "d/f)" + std::to_string(i + 1) + "\"}";
        assets.write("scenes/d/f" + std::to_string(i) + ".json",
                     R"({"kind": "fragment", "objects": [)" +
                         (i + 1 < levels ? next + ", " + next : std::string(R"({"name": "leaf"})")) + "]}");
    }
    const fs::path file = assets.write("scenes/Diamond.json", scene(R"({"include": "d/f0"})"));
    World world;
    world.assets().addRootFront(assets.root);
    SceneLoader loader(world, world.assets());
    const auto errors = loader.check(file, nullptr);
    // Exactly one error: the expansion has to stop at the limit, not report every include that is
    // left over.
    ASSERT_EQ(errors.size(), 1u) << allText(errors);
    // Only the folder is compared, because which fragment crosses the limit depends on the order
    // of expansion.
    EXPECT_EQ(fs::path(errors[0].file).parent_path(), assets.root / "scenes/d");
    EXPECT_EQ(errors[0].message, "the scene expands to more than 10000 includes and template instances");
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST(SceneLimits, TemplatesThatMultiplyStopAtTheSameLimit) {
    TempAssets assets;
    // 23 levels stay well under the object depth limit of 64, so the count of instances is what
    // stops this one.
    const int levels = 23;
    for (int i = 0; i < levels; ++i) {
        const std::string next = R"({"template": "m/t)" + std::to_string(i + 1) + "\"}";
        assets.write("templates/m/t" + std::to_string(i) + ".json",
                     R"({"kind": "template", "root": {"name": "t", "children": [)" +
                         (i + 1 < levels ? next + ", " + next : std::string()) + "]}}");
    }
    const fs::path file = assets.write("scenes/Many.json", scene(R"({"template": "m/t0"})"));
    World world;
    world.assets().addRootFront(assets.root);
    SceneLoader loader(world, world.assets());
    const auto errors = loader.check(file, nullptr);
    ASSERT_EQ(errors.size(), 1u) << allText(errors);
    EXPECT_EQ(fs::path(errors[0].file).parent_path(), assets.root / "templates/m");
    // The first 15 characters are the part up to the child's index, which is left open.
    EXPECT_EQ(errors[0].pointer.substr(0, 15), "/root/children/");
    EXPECT_NE(errors[0].message.find("more than 10000 includes and template instances"), std::string::npos);
    EXPECT_EQ(world.objectCount(), 0u);
}

}  // namespace
