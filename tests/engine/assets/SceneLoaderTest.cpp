// Scene, fragment and template files: what the loader builds and how it reports mistakes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/assets/AssetRegistry.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Log.h"
#include "support/TestComponents.h"

using namespace testing_support;
using engine::Object;
using engine::World;
namespace fs = std::filesystem;

namespace {

// Builds scenes from fixture files and from text written by the tests, then checks the resulting
// objects or the reported mistakes. World::loadSceneNow takes a scene name, returns false on
// failure and leaves the details in the log, so those tests install a capture sink before loading.
// SceneLoader::check takes a file path and returns its errors as a list. The successful cases
// follow references through loading, template instances and clones, and the failing ones also
// expect the world to stay empty.
const fs::path kFixtures = VELMORRA_TEST_FIXTURES;

// An asset root in a temporary folder holding scenes written by the test.
struct TempAssets {
    fs::path root;
    TempAssets() {
        // The path depends on the test's name and the process id, so it is the same for every
        // TempAssets built within one test. Two of them must not be alive at once there, as they
        // would share and delete one folder.
        root = fs::temp_directory_path() /
               (std::string("velmorra-loader-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                "-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left, so no stale scene can
        // be found under this root.
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "templates");
    }
    // Runs on an early return from a failed ASSERT as well, so the folder does not outlive the
    // test.
    ~TempAssets() { fs::remove_all(root); }
    void write(const std::string& relative, const std::string& text) const {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
};

TEST(SceneLoader, BuildsEveryFieldKindAndResolvesReferences) {
    World world;
    world.assets().addRootFront(kFixtures / "core");
    ASSERT_TRUE(world.loadSceneNow("CoreBasic"));
    EXPECT_EQ(world.sceneName(), "CoreBasic");

    Object* level = world.findByPath("Level");
    Object* player = world.find("Player");
    // An ASSERT and not an EXPECT, because the lines below dereference both pointers.
    ASSERT_TRUE(level && player);
    EXPECT_EQ(level->tag(), "GameController");
    EXPECT_EQ(level->transform().position(), glm::vec3(1, 2, 3));
    EXPECT_NEAR(level->transform().forward().x, 1.0f, 1e-5f) << "a 90 degree yaw faces +X";

    auto* e = level->getComponent<Everything>();
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->Flag);
    EXPECT_EQ(e->Count, -7);
    EXPECT_FLOAT_EQ(e->Speed, 2.5f);
    EXPECT_EQ(e->Text, "Go to the school");
    EXPECT_EQ(e->Offset, glm::vec3(0.5f, 0, -1));
    // Turn takes +Z to -Z, a half turn. The tolerance absorbs rounding in the quaternion product.
    EXPECT_NEAR((e->Turn * glm::vec3(0, 0, 1)).z, -1.0f, 1e-5f);
    EXPECT_NEAR(e->Tint.r, 1.0f, 1e-6f);
    // A colour channel is its byte divided by 255 with no gamma curve, so 128 becomes about 0.502,
    // for alpha as for green.
    EXPECT_NEAR(e->Tint.g, 128 / 255.0f, 1e-6f);
    EXPECT_NEAR(e->Tint.a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(e->Other.get(), player);
    EXPECT_EQ(e->CounterRef.get(), player->getComponent<Counter>());
    // The size is asserted before the list is indexed. It counts the empty last entry too: a
    // reference to nothing keeps its place and does not shorten the list.
    ASSERT_EQ(e->Items.size(), 4u);
    EXPECT_EQ(e->Items[1]->name(), "Marker 1");
    EXPECT_EQ(e->Items[2]->name(), "Glow");
    EXPECT_FALSE(e->Items[3]);
    EXPECT_EQ(e->Numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(e->Spawn.path, "core/marker");

    // Scene-bound listeners call through the registration block, argument included.
    clearJournal();
    // The journal lives outside the world and was cleared just above, so the single entry expected
    // below can only come from these calls.
    for (auto& binding : e->OnClick) binding.invoke();
    EXPECT_EQ(player->getComponent<Counter>()->Value, 4);
    EXPECT_EQ(journal(), (std::vector<std::string>{"player:Ping 4"}));

    // The included fragment sees ids of the scene that includes it.
    Object* school = world.find("School");
    ASSERT_TRUE(school);
    EXPECT_EQ(school->getComponent<Recorder>()->Target.get(), player);

    // Objects loaded inactive stay inert until activated.
    Object* hidden = world.findByPath("Level/Hidden");
    // Looking up by path reaches inactive objects, which find does not, so this is how the test
    // gets hold of one.
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->activeInHierarchy());
    EXPECT_EQ(world.find("Hidden"), nullptr) << "find looks at active objects only";
}

TEST(SceneLoader, TemplateInstancesPointIntoThemselvesAndTakeOverrides) {
    World world;
    world.assets().addRootFront(kFixtures / "core");
    ASSERT_TRUE(world.loadSceneNow("CoreBasic"));
    Object* marker = world.find("Marker 1");
    ASSERT_TRUE(marker);
    auto* recorder = marker->getComponent<Recorder>();
    EXPECT_EQ(recorder->label, "marker1");
    // Glow is inactive, as checked below, so it has to be looked up by its path.
    Object* glow = world.findByPath("Marker 1/Glow");
    ASSERT_TRUE(glow);
    EXPECT_EQ(recorder->Target.get(), glow);
    EXPECT_FALSE(glow->activeSelf());
    ASSERT_EQ(recorder->Targets.size(), 1u);
    EXPECT_EQ(recorder->Targets[0]->name(), "Player") << "override values resolve in the scene's ids";
    EXPECT_EQ(marker->transform().position(), glm::vec3(10, 0, 0));

    // Two runtime instances: each copy's internal reference points into that copy.
    Object* a = world.instantiate("core/marker");
    Object* b = world.instantiate("core/marker");
    ASSERT_TRUE(a && b);
    // Compared with the copy's own first child by address. Both copies have children of the same
    // name, so a name check would not notice a handle that points into the other copy or into the
    // template.
    EXPECT_EQ(a->getComponent<Recorder>()->Target.get(), &a->transform().child(0)->object());
    EXPECT_EQ(b->getComponent<Recorder>()->Target.get(), &b->transform().child(0)->object());
    // An unknown template gives a null pointer and no exception, so callers have to test the
    // result.
    EXPECT_EQ(world.instantiate("core/nothing-here"), nullptr);
}

TEST(SceneLoader, CloneRemapsHandlesInsideTheCopyAndKeepsOutsideOnes) {
    World world;
    world.assets().addRootFront(kFixtures / "core");
    ASSERT_TRUE(world.loadSceneNow("CoreBasic"));
    Object* marker = world.find("Marker 1");
    Object* copy = world.clone(*marker);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), "Marker 1(Clone)");
    auto* r = copy->getComponent<Recorder>();
    // Marker 1 is itself a template instance with overrides. The copy carries the overridden
    // label, so a clone starts from the object's present values, not from the template file.
    EXPECT_EQ(r->label, "marker1");
    EXPECT_EQ(r->Target.get(), &copy->transform().child(0)->object());
    // Rules out a plain copy of the handle, which would leave the clone pointing at the original's
    // child.
    EXPECT_NE(r->Target.get(), marker->getComponent<Recorder>()->Target.get());
    ASSERT_EQ(r->Targets.size(), 1u);
    EXPECT_EQ(r->Targets[0].get(), world.find("Player")) << "a handle to outside the copy stays as it was";
}

struct BrokenCase {
    // Relative to the broken fixture root and with its folder, so template files can be listed as
    // well as scenes. The stem also becomes part of the test's name.
    const char* file;
    const char* pointer;
    // Only a part of the message has to match, while the pointer above must be equal.
    const char* message;
};

class BrokenFixture : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFixture, ReportsTheFileThePlaceAndWhatWasExpected) {
    World world;
    world.assets().addRootFront(kFixtures / "broken");
    engine::SceneLoader loader(world, world.assets());
    const fs::path file = kFixtures / "broken" / GetParam().file;
    // The file is checked directly by path, which is how a template gets tested without a scene
    // that uses it.
    const auto errors = loader.check(file, nullptr);
    bool found = false;
    for (const auto& e : errors) {
        EXPECT_EQ(e.file, file.string());
        // Looks through the whole list because one file can hold several mistakes.
        // DuplicateId.json appears in two cases, once for the repeated id and once for the unknown
        // key, and both errors must come from the same kind of check.
        if (e.pointer == GetParam().pointer && e.message.find(GetParam().message) != std::string::npos) found = true;
    }
    std::string all;
    for (const auto& e : errors) all += e.text() + "\n";
    EXPECT_TRUE(found) << "wanted " << GetParam().pointer << ": " << GetParam().message << "\ngot:\n" << all;
    EXPECT_EQ(world.objectCount(), 0u) << "a failed build leaves nothing behind";
}

INSTANTIATE_TEST_SUITE_P(
    Engine, BrokenFixture,
    ::testing::Values(BrokenCase{"scenes/BadJson.json", "", "invalid JSON at line 4, column 18: syntax error"},
                      BrokenCase{"scenes/UnknownType.json", "/objects/0/components/0/type",
                                 "unknown component type \"NoSuchComponent\""},
                      BrokenCase{"scenes/WrongKind.json", "/objects/0/transform/position",
                                 "expected a vector [x, y, z], found [1,\"two\",3]"},
                      BrokenCase{"scenes/DanglingReference.json", "/objects/0/tag", "expected a string, found 5"},
                      BrokenCase{"scenes/DanglingReference.json", "/objects/1/children/0/include",
                                 "no scene fragment \"../secrets\""},
                      BrokenCase{"scenes/DuplicateId.json", "/objects/1/id", "duplicate id \"a\""},
                      BrokenCase{"scenes/DuplicateId.json", "/objects/2/colour", "unknown key \"colour\""},
                      BrokenCase{"templates/MissingRoot.json", "", "a template needs a \"root\" object"}),
    // Named by file and place in the list: without a name the test's name would print the
    // case's pointers, a different name in every build.
    [](const ::testing::TestParamInfo<BrokenCase>& param) {
        // The index keeps names apart when a file is listed twice: DuplicateId.json gives
        // DuplicateId_5 and DuplicateId_6.
        return fs::path(param.param.file).stem().string() + "_" + std::to_string(param.index);
    });

TEST(SceneLoader, FieldErrorsNameTheFieldAndNothingIsHalfLoaded) {
    struct Case {
        const char* component;
        const char* pointer;
        const char* message;
    };
    // Each component goes into object b, the second one, hence /objects/1/components/0. Object a
    // has a Recorder and no Counter, so for CounterRef "@a:Recorder" fails on the type asked for,
    // while "@a:Counter" has the right type and fails because a lacks it. In Items the first entry
    // is valid, so the error must point at index 1.
    const Case cases[] = {
        {R"({"type": "Counter", "Valu": 1})", "/objects/1/components/0/Valu", "unknown field \"Valu\" of Counter"},
        {R"({"type": "Counter", "Value": 1.5})", "/objects/1/components/0/Value", "expected an integer, found 1.5"},
        {R"({"type": "Recorder", "Target": "@ghost"})", "/objects/1/components/0/Target", "no object with id \"ghost\""},
        {R"({"type": "Recorder", "Target": "ghost"})", "/objects/1/components/0/Target", "expected an object reference"},
        {R"({"type": "Everything", "CounterRef": "@a:Recorder"})", "/objects/1/components/0/CounterRef",
         "expected a component of type Counter"},
        {R"({"type": "Everything", "CounterRef": "@a:Counter"})", "/objects/1/components/0/CounterRef",
         "object \"a\" has no Counter component"},
        {R"({"type": "Everything", "Items": ["@a", 3]})", "/objects/1/components/0/Items/1",
         "expected an object reference"},
        {R"({"type": "Everything", "OnClick": [{"target": "@a:Recorder", "method": "Fly"}]})",
         "/objects/1/components/0/OnClick/0/method", "Recorder has no method \"Fly\""},
        {R"({"type": "Everything", "OnClick": [{"target": "@a:Recorder", "method": "Ping", "arg": 2}]})",
         "/objects/1/components/0/OnClick/0/arg", "method \"Ping\" takes no argument"},
        {R"({"type": "Everything", "Spawn": "template:core/none"})", "/objects/1/components/0/Spawn",
         "no template asset \"core/none\""},
        {R"({"type": "Everything", "Spawn": "template:../../etc/passwd"})", "/objects/1/components/0/Spawn",
         "expected an asset path of plain names"},
        {R"({"type": "Everything", "Tint": "red"})", "/objects/1/components/0/Tint", "expected a colour"},
    };
    for (const Case& c : cases) {
        // Built anew in each pass together with the world and the sink, so every case starts with
        // an empty folder, no objects and an empty log.
        TempAssets assets;
        assets.write("scenes/Case.json", std::string(R"({"kind": "scene", "objects": [)") +
                                             R"({"id": "a", "name": "A", "components": [{"type": "Recorder"}]},)" +
                                             R"({"id": "b", "name": "B", "components": [)" + c.component + "]}]}");
        World world;
        world.assets().addRootFront(assets.root);
        auto capture = std::make_shared<engine::CaptureLogSink>();
        engine::ScopedLogSink scope(capture);
        // "Case" stands for scenes/Case.json under the asset root: the folder and the ending are
        // left out of a scene's name.
        EXPECT_FALSE(world.loadSceneNow("Case")) << c.component;
        // Pointer and message are searched for as one joined text, so an error with the right
        // words at the wrong place does not pass.
        EXPECT_TRUE(capture->containsText(std::string(c.pointer) + ": " + c.message))
            << c.component << "\nlog: " << (capture->records().empty() ? "" : capture->records()[0].message);
        // Object a is valid on its own, so a count of zero shows that one bad field discards the
        // whole scene.
        EXPECT_EQ(world.objectCount(), 0u);
    }
}

TEST(SceneLoader, IncludesAndTemplatesThatLoopAreRefused) {
    TempAssets assets;
    // The loop runs over two files: parts/a includes parts/b, which includes parts/a again.
    // Comparing a file only with its direct parent would miss it.
    assets.write("scenes/Loop.json", R"({"kind": "scene", "objects": [{"include": "parts/a"}]})");
    assets.write("scenes/parts/a.json", R"({"kind": "fragment", "objects": [{"include": "parts/b"}]})");
    assets.write("scenes/parts/b.json", R"({"kind": "fragment", "objects": [{"include": "parts/a"}]})");
    assets.write("templates/self.json",
                 R"({"kind": "template", "root": {"name": "S", "children": [{"template": "self"}]}})");
    assets.write("scenes/SelfTemplate.json", R"({"kind": "scene", "objects": [{"template": "self"}]})");
    World world;
    world.assets().addRootFront(assets.root);
    // One sink serves both loads. After the first, the log already holds "includes itself", so the
    // last check has to ask for the longer text that names the template.
    auto capture = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(capture);
    EXPECT_FALSE(world.loadSceneNow("Loop"));
    EXPECT_TRUE(capture->containsText("includes itself"));
    EXPECT_FALSE(world.loadSceneNow("SelfTemplate"));
    EXPECT_TRUE(capture->containsText("template \"self\" includes itself"));
}

}  // namespace
