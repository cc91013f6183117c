// Data assets: one shared record per file, validated like scenes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "engine/assets/DataAsset.h"
#include "engine/assets/DataAssetRegistration.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace {

// Loads small JSON records through engine::DataAsset handles, checking that references share one
// record and that faulty files and unregistered types are refused. A record type names itself in
// kDataTypeName and lists its fields in reflect, and a registration line ties both to the C++
// type. A handle is given only a path, so the tests set up a World and its asset roots before
// using one. Run-time failures leave the handle false and go to the log, while SceneLoader::check
// returns them as a list.
struct TestKeys {
    static constexpr const char* kDataTypeName = "TestKeys";
    std::vector<std::string> levelKeys;
    std::string ModeKey;
    template <class B>
    static void reflect(B& r) {
        r.field("levelKeys", &TestKeys::levelKeys);
        r.field("ModeKey", &TestKeys::ModeKey);
    }
};

class KeyUser : public engine::Component {
public:
    engine::DataAsset<TestKeys> pu;
};

// Records whose type name is not registered for them: one never registered
// at all, one borrowing the name of another record with other fields.
struct Unlisted {
    static constexpr const char* kDataTypeName = "Unlisted";
    std::string Name;
};
struct Impostor {
    // The name matches the registered TestKeys but the C++ type does not, so a lookup by name
    // alone would accept this record.
    static constexpr const char* kDataTypeName = "TestKeys";
    int count = 0;
};

}  // namespace

VELMORRA_DATA_TYPE(TestKeys);
VELMORRA_REGISTER(KeyUser) { type.field("pu", &KeyUser::pu); }

namespace {

const std::string kFixtures = VELMORRA_TEST_FIXTURES;

TEST(DataAsset, EveryReferenceSharesOneRecord) {
    engine::World world;
    world.assets().addRootFront(kFixtures + "/core");
    ASSERT_TRUE(world.loadSceneNow("CoreData"));
    auto* a = world.find("A")->getComponent<KeyUser>();
    auto* b = world.find("B")->getComponent<KeyUser>();
    // Asserted first because two empty handles could compare equal below and pass for a shared
    // record.
    ASSERT_TRUE(a->pu);
    EXPECT_EQ(a->pu.get(), b->pu.get());
    EXPECT_EQ(a->pu->levelKeys, (std::vector<std::string>{"CL_Police", "CL_Family"}));
    EXPECT_EQ(b->pu->ModeKey, "CurrentMode");
    engine::DataAsset<TestKeys> unset;
    EXPECT_FALSE(unset);
    EXPECT_THROW((void)unset->ModeKey, engine::MissingReference);
}

TEST(DataAsset, CheckValidatesTheRecordAndTheReference) {
    engine::World world;
    world.assets().addRootFront(kFixtures + "/broken");
    engine::SceneLoader loader(world, world.assets());
    const auto errors = loader.check(kFixtures + "/broken/data/BadKeys.json", nullptr);
    ASSERT_EQ(errors.size(), 1u);
    // Pointers count list entries from zero, so this is the second level key, where the file holds
    // 7.
    EXPECT_EQ(errors[0].pointer, "/value/levelKeys/1");
    EXPECT_NE(errors[0].message.find("expected a string, found 7"), std::string::npos);
}

TEST(DataAsset, AFileOfTheWrongShapeIsAnErrorAtRunTimeToo) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("velmorra-data-shapes-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data");
    struct Case {
        const char* name;
        std::string text;
        const char* logged;
    };
    // The first two are valid JSON with a wrong type for a header key. The other two fail while
    // parsing: 1e999 is past the largest double, about 1.8e308, and 5000 brackets pass the limit
    // of 128 levels.
    const Case cases[] = {
        {"KindIsANumber", R"({"kind": 3, "type": "TestKeys", "value": {}})", "expected {\"kind\": \"data\""},
        {"TypeIsAList", R"({"kind": "data", "type": ["TestKeys"], "value": {}})", "expected {\"kind\": \"data\""},
        {"Overflow", R"({"kind": "data", "type": "TestKeys", "value": {"ModeKey": 1e999}})", "number overflow"},
        {"Deep", std::string(5000, '[') + std::string(5000, ']'), "nested deeper than 128 levels"},
    };
    engine::World world;
    world.assets().addRootFront(root);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream closes at the end of this statement, so the whole text is written
        // before the handle reads it.
        std::ofstream(root / "data" / (std::string(c.name) + ".json")) << c.text;
        // A new sink for each case, so that a message from an earlier one cannot satisfy the
        // checks.
        auto log = std::make_shared<engine::CaptureLogSink>();
        engine::ScopedLogSink scope(log);
        engine::DataAsset<TestKeys> asset;
        asset.path = c.name;
        EXPECT_FALSE(asset);
        EXPECT_TRUE(log->containsText(std::string(c.name) + ".json")) << "the error names the file";
        EXPECT_TRUE(log->containsText(c.logged));
    }
    fs::remove_all(root);
}

// A record is read through its type's registration, which knows its fields:
// a record without one is refused rather than read as some other record.
TEST(DataAsset, ARecordTypeNotRegisteredUnderItsNameIsRefused) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("velmorra-data-unlisted-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data");
    std::ofstream(root / "data" / "Unlisted.json") << R"({"kind": "data", "type": "Unlisted", "value": {"Name": "x"}})";
    engine::World world;
    world.assets().addRootFront(kFixtures + "/core");
    world.assets().addRootFront(root);
    struct Case {
        const char* name;
        // Each handle has its own template type, so a lambda hides it behind a bool. It also
        // delays the load until the loop has its sink in place.
        std::function<bool()> loads;
        const char* logged;
    };
    // The second message names TestKeys although that name is registered: the registration belongs
    // to another C++ type than the one asked for.
    const Case cases[] = {
        {"NeverRegistered", [] { return bool(engine::DataAsset<Unlisted>{"Unlisted"}); },
         "data type \"Unlisted\" is not registered"},
        {"NameOfAnotherRecord", [] { return bool(engine::DataAsset<Impostor>{"keys/TestKeys"}); },
         "data type \"TestKeys\" is not registered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto log = std::make_shared<engine::CaptureLogSink>();
        engine::ScopedLogSink scope(log);
        EXPECT_FALSE(c.loads());
        EXPECT_TRUE(log->containsText(c.logged));
    }
    // The rightful record of that file still loads.
    EXPECT_EQ((engine::DataAsset<TestKeys>{"keys/TestKeys"})->ModeKey, "CurrentMode");
    fs::remove_all(root);
}

}  // namespace
