/*
 * Checks that the settings store keeps typed values through memory, disk and reopening, and that
 * neither a crash nor a bad file costs the player data. Most tests follow one path: change values,
 * write them with flush(), tick() or the destructor, then open a second store on the same file and
 * compare. Other tests write the file by hand first, or put an obstacle in its way, and look at
 * the directory and the captured log afterwards. Time is passed to tick() by the test, so nothing
 * sleeps. The fixture's directory and log sink are shared by the stores within a test, so loops
 * over cases use subdirectories and those that check warnings clear the log.
 */
#include "engine/settings/SettingsStore.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;
using namespace std::chrono_literals;

// Returns the exact bytes, and an empty string for a file that cannot be opened.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates, so a second call on the same path replaces the first content. A failed assertion ends
// only this helper.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

// Sorted because directory_iterator promises no order, which lets tests compare the whole listing
// with a fixed list.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// rfind with position 0 can match only at the start, so a name that contains the prefix further
// along is not counted.
std::size_t countStartingWith(const std::vector<std::string>& names, const std::string& prefix) {
    return static_cast<std::size_t>(std::count_if(
        names.begin(), names.end(), [&](const std::string& n) { return n.rfind(prefix, 0) == 0; }));
}

// All fragments must appear in one and the same Warning. Spread over two messages they do not
// count, and neither does an Error that contains them.
bool warned(const engine::CaptureLogSink& sink, const std::vector<std::string>& fragments) {
    for (const auto& record : sink.records()) {
        if (record.level != engine::LogLevel::Warning) continue;
        bool all = std::all_of(fragments.begin(), fragments.end(),
                               [&](const std::string& f) { return record.message.find(f) != std::string::npos; });
        if (all) return true;
    }
    return false;
}

// Counts Warning and anything more severe, unlike warned(), so a zero also rules out errors.
std::size_t warningCount(const engine::CaptureLogSink& sink) {
    auto records = sink.records();
    return static_cast<std::size_t>(std::count_if(records.begin(), records.end(), [](const engine::LogRecord& r) {
        return r.level >= engine::LogLevel::Warning;
    }));
}

// Lets a test tell -0.0f from 0.0f, which compare equal with ==.
std::uint32_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }

// What toJson() gives for a store without values: both sections are present and empty, not
// missing.
const nlohmann::json kEmpty = {{"ints", nlohmann::json::object()}, {"floats", nlohmann::json::object()}};

// Gives each test an empty directory and captures the log, so a test can check files and warnings
// together.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Named after the test and the process, so parallel runs do not share files; leftovers
        // under the same name are removed before the directory is made.
        m_dir = fs::temp_directory_path() /
                ("velmorra-settings-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_sink = std::make_shared<engine::CaptureLogSink>();
        m_scopedSink = std::make_unique<engine::ScopedLogSink>(m_sink);
    }
    void TearDown() override {
        // The capture ends first. Removal then uses the error_code overload, so a failure there
        // cannot throw out of the teardown.
        m_scopedSink.reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // Nothing exists at this path until a test writes it or a store saves.
    fs::path file() const { return m_dir / "settings.json"; }

    fs::path m_dir;
    std::shared_ptr<engine::CaptureLogSink> m_sink;
    std::unique_ptr<engine::ScopedLogSink> m_scopedSink;
};

TEST_F(SettingsStoreTest, ValuesKeepTheirTypeAndBitsAcrossSaveAndLoad) {
    struct Case {
        const char* key;
        // The alternative held decides both the setter used and the section of the file the key
        // must appear in.
        std::variant<int, float> value;
    };
    // Covers the ends of the int range, the smallest and largest floats, a negative zero, an empty
    // key, and a key whose quotes, backslash and non-ASCII letters must survive JSON escaping.
    const std::vector<Case> cases = {
        {"Level", 3},
        {"level", -7},  // keys are case-sensitive: this is not "Level"
        {"IntMax", std::numeric_limits<int>::max()},
        {"IntMin", std::numeric_limits<int>::min()},
        {"MusicVolume", 0.7f},
        {"Scale", 2.0f},  // integral value, still a float
        {"NegativeZero", -0.0f},
        {"Tiny", std::numeric_limits<float>::denorm_min()},
        {"Huge", std::numeric_limits<float>::max()},
        {"", 11},
        {"Größe \"ü\" \\ ✓", 0.1f},
    };

    {
        SettingsStore store(file());
        for (const auto& c : cases) {
            if (std::holds_alternative<int>(c.value)) store.setInt(c.key, std::get<int>(c.value));
            else store.setFloat(c.key, std::get<float>(c.value));
        }
        ASSERT_TRUE(store.flush());
        EXPECT_FALSE(store.isDirty());
    }

    // Parsed without the store, so a mistake made the same way in saving and loading would still
    // show.
    const auto onDisk = nlohmann::json::parse(readBytes(file()));
    EXPECT_EQ(onDisk["format"], "velmorra-settings");
    EXPECT_EQ(onDisk["version"], 1);

    SettingsStore loaded(file());
    EXPECT_FALSE(loaded.setAsidePath().has_value());
    // The file the store wrote itself must load without complaint, and loading must not count as a
    // change.
    EXPECT_EQ(warningCount(*m_sink), 0u);
    EXPECT_FALSE(loaded.isDirty());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("key \"") + c.key + "\"");
        ASSERT_TRUE(loaded.hasKey(c.key));
        if (std::holds_alternative<int>(c.value)) {
            EXPECT_TRUE(onDisk["ints"].contains(c.key));
            EXPECT_TRUE(loaded.holdsInt(c.key));
            EXPECT_FALSE(loaded.holdsFloat(c.key));
            EXPECT_EQ(loaded.getInt(c.key), std::get<int>(c.value));
            // Reading an int as a float gives positive zero, not a converted value: Level 3 does
            // not read as 3.0.
            EXPECT_EQ(bitsOf(loaded.getFloat(c.key)), bitsOf(0.0f));
        } else {
            EXPECT_TRUE(onDisk["floats"].contains(c.key));
            EXPECT_TRUE(loaded.holdsFloat(c.key));
            EXPECT_FALSE(loaded.holdsInt(c.key));
            // Compared by bits, since a lost sign on NegativeZero would pass an ordinary
            // comparison.
            EXPECT_EQ(bitsOf(loaded.getFloat(c.key)), bitsOf(std::get<float>(c.value)));
            EXPECT_EQ(loaded.getInt(c.key), 0);
        }
    }
    // Together with the lookups above, the total rules out extra entries and keys written to both
    // sections.
    EXPECT_EQ(onDisk["ints"].size() + onDisk["floats"].size(), cases.size());
}

TEST_F(SettingsStoreTest, MissingAndMistypedKeysReadZero) {
    // With no path, isDirty() stays false after changes and flush() succeeds, as the end of this
    // test checks.
    SettingsStore store;  // in memory: nothing to save, so never dirty
    EXPECT_TRUE(store.path().empty());
    EXPECT_FALSE(store.persistent());

    EXPECT_FALSE(store.hasKey("Nope"));
    EXPECT_EQ(store.getInt("Nope"), 0);
    EXPECT_EQ(store.getFloat("Nope"), 0.0f);

    store.setFloat("Volume", 1.5f);
    store.setInt("Level", 4);
    EXPECT_EQ(store.getInt("Volume"), 0);
    EXPECT_EQ(store.getFloat("Level"), 0.0f);

    // Setting replaces the type: the old int is gone, not kept alongside.
    store.setFloat("Level", 2.5f);
    EXPECT_TRUE(store.holdsFloat("Level"));
    EXPECT_FALSE(store.holdsInt("Level"));
    EXPECT_EQ(store.getInt("Level"), 0);
    EXPECT_EQ(store.getFloat("Level"), 2.5f);
    // 2.5 and 1.5 are exact in binary, so the floats equal these JSON doubles without a tolerance.
    EXPECT_EQ(store.toJson(), (nlohmann::json{{"ints", nlohmann::json::object()},
                                              {"floats", {{"Level", 2.5}, {"Volume", 1.5}}}}));

    // JSON cannot hold these, so they must not replace a good value.
    store.setFloat("Volume", std::nanf(""));
    store.setFloat("Volume", std::numeric_limits<float>::infinity());
    // Still the 1.5 set earlier: both refused writes left the key and its type alone.
    EXPECT_EQ(store.getFloat("Volume"), 1.5f);

    store.deleteKey("Level");
    EXPECT_FALSE(store.hasKey("Level"));
    EXPECT_EQ(store.getFloat("Level"), 0.0f);
    EXPECT_FALSE(store.isDirty());
    EXPECT_TRUE(store.flush());
}

TEST_F(SettingsStoreTest, DeleteAllPersistsAsAnEmptyStore) {
    {
        SettingsStore store(file());
        store.setInt("Level", 9);
        store.setFloat("MusicVolume", 0.25f);
        ASSERT_TRUE(store.flush());

        // The deletion has to mark the store dirty. Otherwise the flush below would have nothing
        // to write, and Level 9 would be back at the next start.
        store.deleteAll();
        EXPECT_TRUE(store.isDirty());
        EXPECT_FALSE(store.hasKey("Level"));
        EXPECT_FALSE(store.hasKey("MusicVolume"));
        EXPECT_EQ(store.getInt("Level"), 0);
        EXPECT_EQ(store.getFloat("MusicVolume"), 0.0f);
        EXPECT_EQ(store.toJson(), kEmpty);
        ASSERT_TRUE(store.flush());
    }
    // Both sections must be written even when empty, since a file that lacks one is set aside when
    // it is opened.
    const auto onDisk = nlohmann::json::parse(readBytes(file()));
    EXPECT_EQ(onDisk["ints"], nlohmann::json::object());
    EXPECT_EQ(onDisk["floats"], nlohmann::json::object());

    SettingsStore reopened(file());
    EXPECT_FALSE(reopened.setAsidePath().has_value());
    EXPECT_EQ(reopened.toJson(), kEmpty);
}

TEST_F(SettingsStoreTest, TickWritesOnceAChangeIsOlderThanTheDelay) {
    // An arbitrary moment well away from the clock's zero. Only differences from it matter.
    const auto t0 = std::chrono::steady_clock::time_point{} + 1h;
    SettingsStore store(file());

    store.setInt("Coins", 1);
    // setInt() is given no time, so the delay is measured from the first tick that follows the
    // change.
    store.tick(t0);
    // One millisecond short of the delay nothing may be written yet; the tick at exactly the delay
    // writes.
    store.tick(t0 + SettingsStore::saveDelay() - 1ms);
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_TRUE(store.isDirty());

    store.tick(t0 + SettingsStore::saveDelay());
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(SettingsStore(file()).getInt("Coins"), 1);

    // A value that changes every frame must not keep postponing the write.
    const auto t1 = t0 + 10s;
    store.setInt("Coins", 2);
    store.tick(t1);
    store.setInt("Coins", 3);
    store.tick(t1 + 200ms);
    store.setInt("Coins", 4);
    store.tick(t1 + 249ms);
    // A second store reads the disk while the first is still open. It changes nothing, so its
    // destruction writes nothing over the file.
    EXPECT_EQ(SettingsStore(file()).getInt("Coins"), 1);
    store.tick(t1 + 250ms);
    EXPECT_FALSE(store.isDirty());
    // The write takes the value held at that moment, 4, not the 2 that started the delay.
    EXPECT_EQ(SettingsStore(file()).getInt("Coins"), 4);

    // Writing the value already held is not a change.
    store.setInt("Coins", 4);
    EXPECT_FALSE(store.isDirty());
}

TEST_F(SettingsStoreTest, DestructorFlushesUnsavedChanges) {
    {
        SettingsStore store(file());
        store.setInt("Level", 5);
        store.setFloat("Brightness", 0.9f);
        // Shows the values are still unsaved here, so only the destructor at the end of this scope
        // can have written them.
        ASSERT_TRUE(store.isDirty());
    }
    SettingsStore reopened(file());
    EXPECT_EQ(reopened.getInt("Level"), 5);
    EXPECT_EQ(reopened.getFloat("Brightness"), 0.9f);
}

TEST_F(SettingsStoreTest, CrashAtAnyWriteStageLeavesOldOrNewStore) {
    using Stage = SettingsStore::WriteStage;
    struct Case {
        const char* name;
        // Empty means the write runs through all its stages.
        std::optional<Stage> crashAt;
        std::vector<Stage> stagesSeen;
        bool newValuesOnDisk;
    };
    // The rename is the dividing line: a crash before it leaves the old values on disk, a crash
    // after it the new ones.
    const std::vector<Case> cases = {
        {"after temp written", Stage::TempWritten, {Stage::TempWritten}, false},
        {"after temp synced", Stage::TempSynced, {Stage::TempWritten, Stage::TempSynced}, false},
        {"after rename", Stage::Renamed, {Stage::TempWritten, Stage::TempSynced, Stage::Renamed}, true},
        {"no crash", std::nullopt, {Stage::TempWritten, Stage::TempSynced, Stage::Renamed}, true},
    };

    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = m_dir / ("case" + std::to_string(index++));
        const fs::path path = dir / "settings.json";
        {
            std::vector<Stage> seen;  // outlives the store: its quit-time flush still calls the hook
            SettingsStore store(path);
            // Saved before the hook is set, so the old state on disk is known to be Level 1
            // without "Added".
            store.setInt("Level", 1);
            ASSERT_TRUE(store.flush());

            store.setFaultHookForTesting([&](Stage stage) {
                seen.push_back(stage);
                // Returning false stops the write at that stage. An empty crashAt differs from
                // every stage, so the hook then always lets the write go on.
                return stage != c.crashAt;
            });
            store.setInt("Level", 2);
            store.setFloat("Added", 0.5f);
            // A crash after the rename still reports failure and leaves the store dirty, although
            // the new file is already in place. The cost is one repeated write, not a lost one.
            EXPECT_EQ(store.flush(), !c.crashAt.has_value());
            EXPECT_EQ(store.isDirty(), c.crashAt.has_value());
            EXPECT_EQ(seen, c.stagesSeen);

            // Before the rename a crash leaves the temp file behind.
            const bool tempLeft = c.crashAt && *c.crashAt != Stage::Renamed;
            EXPECT_EQ(countStartingWith(namesIn(dir), "settings.json.tmp-") > 0, tempLeft);
            // The hook stays in place, so the quit-time flush "crashes" the same way.
        }

        SettingsStore reopened(path);
        EXPECT_FALSE(reopened.setAsidePath().has_value());
        // For a crash after the sync this reads Level 1 and no "Added"; for one after the rename,
        // Level 2 with it. A mixture of the two would mean a partly written file had been read.
        EXPECT_EQ(reopened.getInt("Level"), c.newValuesOnDisk ? 2 : 1);
        EXPECT_EQ(reopened.hasKey("Added"), c.newValuesOnDisk);
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"settings.json"});  // stale temps cleared at open
    }
}

TEST_F(SettingsStoreTest, OpenRemovesOnlyThisStoresStaleTempFiles) {
    writeBytes(file(), R"({"format": "velmorra-settings", "version": 1, "ints": {"Level": 2}, "floats": {}})");
    // Only the first two names begin with "settings.json.tmp-" and may go, even the one with
    // nothing after the dash. The others differ in the suffix or in the file name before it, so
    // they belong to something else.
    for (const char* name : {"settings.json.tmp-123-1", "settings.json.tmp-", "settings.json.bak", "other.json.tmp-9-9",
                             "settings.jsonx.tmp-1-1"}) {
        writeBytes(m_dir / name, "left over");
    }

    SettingsStore store(file());
    EXPECT_EQ(store.getInt("Level"), 2);
    EXPECT_EQ(namesIn(m_dir), (std::vector<std::string>{"other.json.tmp-9-9", "settings.json", "settings.json.bak",
                                                        "settings.jsonx.tmp-1-1"}));
}

TEST_F(SettingsStoreTest, FailedWriteWarnsCleansUpAndIsRetried) {
    const auto t0 = std::chrono::steady_clock::time_point{} + 1h;
    SettingsStore store(file());
    // A directory where the file should be: the temp file is written, then the rename fails.
    fs::create_directories(file() / "in-the-way");

    store.setInt("Level", 3);
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.isDirty());
    EXPECT_TRUE(warned(*m_sink, {file().string()}));
    // A write that fails while the program lives on removes its own temp file, unlike the crashes
    // tested above.
    EXPECT_EQ(countStartingWith(namesIn(m_dir), "settings.json.tmp-"), 0u);

    // Starts the delay again, so the tick below is due and tries the write once more.
    store.tick(t0);
    store.tick(t0 + SettingsStore::saveDelay());  // fails again
    EXPECT_TRUE(store.isDirty());

    fs::remove_all(file());
    // No value has changed since the failure. The store retries because it stayed dirty, and ten
    // seconds is well past the delay.
    store.tick(t0 + 10s);
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(SettingsStore(file()).getInt("Level"), 3);
}

TEST_F(SettingsStoreTest, HandWrittenFileInTheRightShapeLoads) {
    // Differs from what the store must accept only in layout: the version comes before the format,
    // there are line breaks, and the key is written with a JSON escape that has to match the UTF-8
    // "café" looked up below.
    writeBytes(file(), "{\"version\": 1, \"format\": \"velmorra-settings\",\n"
                       " \"ints\": {\"caf\\u00e9\": -2},\n \"floats\": {\"Whole\": 2, \"Exp\": 1.5e-3}}\n");
    SettingsStore store(file());
    EXPECT_FALSE(store.setAsidePath().has_value());
    EXPECT_EQ(warningCount(*m_sink), 0u);
    EXPECT_EQ(store.getInt("café"), -2);
    EXPECT_TRUE(store.holdsFloat("Whole"));  // it is in "floats", so it is a float
    EXPECT_EQ(store.getFloat("Whole"), 2.0f);
    EXPECT_EQ(store.getFloat("Exp"), 1.5e-3f);
}

TEST_F(SettingsStoreTest, UnreadableFileIsSetAsideAndTheStoreStartsEmpty) {
    // Ends after the version, so each case supplies its own sections and closing brace.
    const std::string head = R"({"format": "velmorra-settings", "version": 1, )";
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;  // a fragment the warning must give
    };
    // The two int cases lie one past each end of the 32-bit range, 2147483647 and -2147483648.
    // 1e39 fits a double but not a float, whose largest value is about 3.4e38, so it is refused
    // for its range and not as bad JSON.
    const std::vector<Case> cases = {
        {"truncated", head + R"("ints": {"Level": 3}, "floats": {"Vol)", "not valid JSON at line 1"},
        {"empty file", "", "not valid JSON at line 1, column 0"},
        {"not an object", "[1, 2, 3]", "not an object"},
        {"int above int32", head + R"("ints": {"Level": 2147483648}, "floats": {}})", "out of range"},
        {"int below int32", head + R"("ints": {"Level": -2147483649}, "floats": {}})", "out of range"},
        {"int with a fraction", head + R"("ints": {"Level": 1.5}, "floats": {}})", "not an integer"},
        {"float not a number", head + R"("ints": {}, "floats": {"Volume": "0.5"}})", "not a number"},
        {"float beyond float range", head + R"("ints": {}, "floats": {"Volume": 1e39}})", "out of range"},
        {"same key in both", head + R"("ints": {"Level": 1}, "floats": {"Level": 1.0}})", "in both"},
        {"wrong format", R"({"format": "velmorra-save", "version": 1, "ints": {}, "floats": {}})", "format"},
        {"wrong version", R"({"format": "velmorra-settings", "version": 2, "ints": {}, "floats": {}})", "version"},
        {"missing section", head + R"("ints": {}})", "floats"},
    };

    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = m_dir / ("case" + std::to_string(index++));
        const fs::path path = dir / "settings.json";
        fs::create_directories(dir);
        writeBytes(path, c.bytes);
        // Drops earlier cases' warnings, so the one found below has to come from this open.
        m_sink->clear();

        SettingsStore store(path);
        ASSERT_TRUE(store.setAsidePath().has_value());
        const fs::path aside = *store.setAsidePath();
        // Staying in the same directory keeps the file where the player would look for it, under a
        // name that begins with the original one.
        EXPECT_EQ(aside.parent_path(), dir);
        EXPECT_EQ(aside.filename().string().rfind("settings.json.unreadable-", 0), 0u) << aside;
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(readBytes(aside), c.bytes);
        // One warning must carry the old path, the new path and the reason, so that a reader of
        // the log can find the file and see what was wrong with it.
        EXPECT_TRUE(warned(*m_sink, {path.string(), aside.string(), c.reason}));
        EXPECT_EQ(store.toJson(), kEmpty);
        EXPECT_TRUE(store.persistent());

        // The store carries on normally and the set-aside file is left alone.
        store.setInt("Fresh", 1);
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(SettingsStore(path).getInt("Fresh"), 1);
        // Read again after a save and a further open, neither of which may touch the set-aside
        // file.
        EXPECT_EQ(readBytes(aside), c.bytes);
    }
}

// Local time in the form the store uses for set-aside names. The two must stay alike, or the
// decoys below would block nothing. The text is 15 characters for a four-digit year, so the buffer
// has room to spare.
std::string stampAt(std::chrono::system_clock::time_point when) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm parts{};
    ::localtime_r(&t, &parts);
    char text[32];
    return std::string(text, std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts));
}

TEST_F(SettingsStoreTest, SetAsideNeverOverwritesAnEarlierSetAside) {
    // Occupy the plain name for every second the opens below could fall in,
    // so the store must pick a suffixed name.
    std::vector<std::pair<fs::path, std::string>> decoys;
    const auto isDecoy = [&](const fs::path& p) {
        return std::any_of(decoys.begin(), decoys.end(), [&](const auto& d) { return d.first == p; });
    };
    const auto now = std::chrono::system_clock::now();
    // Covers from one second before now to thirty after, so the opens below meet a taken name even
    // if the clock ticks over or the machine is slow.
    for (int s = -1; s <= 30; ++s) {
        fs::path decoy = file();
        decoy += ".unreadable-" + stampAt(now + std::chrono::seconds(s));
        // One entry per file: a second write under the same name would change the bytes that the
        // earlier entry expects at the end.
        if (isDecoy(decoy)) continue;
        decoys.emplace_back(decoy, "decoy " + std::to_string(s));
        writeBytes(decoy, decoys.back().second);
    }

    writeBytes(file(), "first {");
    // The temporary store moves the bad file away and is gone by the next line, which leaves the
    // path free for the second one. Both opens can fall in the same second, so the second must
    // also avoid the name the first took.
    const auto first = SettingsStore(file()).setAsidePath();
    writeBytes(file(), "second {");
    const auto second = SettingsStore(file()).setAsidePath();

    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*first, *second);
    for (const auto& aside : {*first, *second}) {
        EXPECT_FALSE(isDecoy(aside)) << aside;
        // "<taken name>-N": the suffix goes on the name that was taken.
        const std::string name = aside.string();
        // Cuts at the last dash, which turns "<stamp>-1" back into the decoy's name. A name
        // without a suffix would lose the time part of its stamp instead and match no decoy.
        EXPECT_TRUE(isDecoy(name.substr(0, name.rfind('-')))) << aside;
    }
    EXPECT_EQ(readBytes(*first), "first {");
    EXPECT_EQ(readBytes(*second), "second {");
    // The contents are compared because a file that had been overwritten would still exist under
    // its name.
    for (const auto& [path, bytes] : decoys) EXPECT_EQ(readBytes(path), bytes) << path;
}

}  // namespace
