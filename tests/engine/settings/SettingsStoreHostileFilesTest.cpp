// Settings files no build of the game writes: whatever their shape, the store
// opens (set aside, or in memory for a path it must not touch) and the player
// is never locked out, and no message repeats a huge value.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/settings/SettingsStore.h"

namespace fs = std::filesystem;
using engine::SettingsStore;

namespace {

// A warning quotes a short prefix of what it complains about, never the value itself.
constexpr std::size_t kLongestMessage = 600;

// Replaces whatever the file held. A failed ASSERT_TRUE leaves only this helper, not the test that
// called it, and it requires the void return type.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an empty
// string.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds balanced empty arrays: nested(2) is "[[]]".
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Gives each test a directory of its own and captures the log for as long as the test runs, so
// messages can be checked along with files.
class SettingsHostileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id keep tests that run at the same time apart; the removal
        // below clears what an earlier run with the same id left.
        m_dir = fs::temp_directory_path() /
                ("velmorra-hostile-settings-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_sink = std::make_shared<engine::CaptureLogSink>();
        m_scope = std::make_unique<engine::ScopedLogSink>(m_sink);
    }
    void TearDown() override {
        // Ends the capture before the directory goes. The error_code overload keeps a failed
        // removal from throwing out of the teardown.
        m_scope.reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    // Measured in bytes over records of every level; 0 when nothing was logged.
    std::size_t longestMessage() const {
        std::size_t longest = 0;
        for (const auto& r : m_sink->records()) longest = std::max(longest, r.message.size());
        return longest;
    }
    // The level must match exactly, so an Error does not satisfy a check for a Warning.
    bool logged(engine::LogLevel level, const std::string& fragment) const {
        for (const auto& r : m_sink->records())
            if (r.level == level && r.message.find(fragment) != std::string::npos) return true;
        return false;
    }

    fs::path m_dir;
    std::shared_ptr<engine::CaptureLogSink> m_sink;
    std::unique_ptr<engine::ScopedLogSink> m_scope;
};

TEST_F(SettingsHostileFiles, AnyShapeIsSetAsideWithAShortReasonAndTheNextStartIsClean) {
    // Left open after "floats": a case adds its own "ints" section and the closing brace.
    const std::string head = R"({"format": "velmorra-settings", "version": 1, "floats": {}, )";
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Each reason shows which check stopped the file. The 120 arrays sit inside two objects, 122
    // levels in all, so that case passes the depth limit of 128 and fails on the type instead. The
    // huge strings are 524288 bytes (1 << 19), far over the message limit if one were quoted
    // whole, and the last case is a single byte over the size limit.
    const std::vector<Case> cases = {
        {"nested 100000 deep", nested(100000), "nested deeper than 128 levels"},
        {"deep value under a key", head + R"("ints": {"Level": )" + nested(100000) + "}}",
         "nested deeper than 128 levels"},
        {"deep value just inside the limit", head + R"("ints": {"Level": )" + nested(120) + "}}", "not an integer"},
        {"number overflow", head + R"("ints": {"Level": 1e999}})", "number overflow"},
        {"six-byte overflow", "2e615o", "number overflow"},
        {"huge string value", head + R"("ints": {"Level": ")" + std::string(1 << 19, 'x') + "\"}}",
         "is not an integer: \"xxxx"},
        {"huge key", head + R"("ints": {")" + std::string(1 << 19, 'k') + "\": 1.5}}", "is not an integer"},
        {"huge unterminated string", "\"" + std::string(1 << 19, 's'), "not valid JSON"},
        {"larger than the limit", std::string(SettingsStore::kMaxFileBytes + 1, ' '), "larger than the limit"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A directory per case keeps one case's set-aside file and new settings out of the next.
        const fs::path dir = m_dir / ("case" + std::to_string(index++));
        const fs::path path = dir / "settings.json";
        fs::create_directories(dir);
        writeBytes(path, c.bytes);
        // Without this, a reason or a long message from an earlier case would count for this one.
        m_sink->clear();
        {
            // The inner scope closes this store before the same path is opened again below.
            SettingsStore store(path);
            ASSERT_TRUE(store.setAsidePath().has_value());
            EXPECT_EQ(readBytes(*store.setAsidePath()), c.bytes) << "the player's file is kept as it was";
            EXPECT_TRUE(logged(engine::LogLevel::Warning, c.reason));
            EXPECT_LE(longestMessage(), kLongestMessage);
            EXPECT_TRUE(store.persistent());
            EXPECT_FALSE(store.saveProblem());
            // Puts a real file at the path that was just vacated, which is what the second open
            // has to find.
            store.setInt("Level", 4);
            ASSERT_TRUE(store.flush());
        }
        // Locked out for good would mean the same failure at every start: the next one reads the new file.
        SettingsStore again(path);
        EXPECT_FALSE(again.setAsidePath().has_value());
        EXPECT_EQ(again.getInt("Level"), 4);
    }
}

TEST_F(SettingsHostileFiles, APathThatIsNoRegularFileIsNeitherReadNorMovedNorReplaced) {
    const fs::path fifo = m_dir / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = m_dir / "folder.json";
    fs::create_directories(folder / "inside");

    for (const fs::path& path : {fifo, folder}) {
        SCOPED_TRACE(path.filename().string());
        m_sink->clear();
        // Taken before the store opens and compared after it is destroyed, so the flush at
        // destruction is covered as well.
        const auto type = fs::status(path).type();
        {
            SettingsStore store(path);  // opening a FIFO for reading would wait here for a writer
            EXPECT_FALSE(store.persistent());
            EXPECT_TRUE(store.saveProblem()) << "the player is to be told progress will not be kept";
            EXPECT_FALSE(store.setAsidePath().has_value());
            EXPECT_TRUE(logged(engine::LogLevel::Error, "settings will not be saved this run"));
            // Values still work in memory, and flush() reports success because a store that is not
            // persistent has nothing to write.
            store.setInt("Level", 2);
            EXPECT_EQ(store.getInt("Level"), 2);
            EXPECT_TRUE(store.flush());
        }
        EXPECT_EQ(fs::status(path).type(), type) << "still there, still what it was";
    }
    EXPECT_TRUE(fs::exists(folder / "inside"));
}

TEST_F(SettingsHostileFiles, AFailedSaveRaisesOneNoticeAndASuccessfulOneClearsTheProblem) {
    const fs::path data = m_dir / "data";
    fs::create_directories(data);
    SettingsStore store(data / "settings.json");
    EXPECT_FALSE(store.saveProblem());
    EXPECT_FALSE(store.claimSaveProblemNotice()) << "nothing to tell before a save has failed";

    // A regular file where the data folder was: no save can succeed, even for root.
    fs::remove_all(data);
    // With a file named "data", the path data/settings.json has no folder to live in, so the write
    // fails whatever the permissions are.
    writeBytes(data, "not a folder");
    store.setInt("Level", 3);
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.saveProblem());
    EXPECT_TRUE(logged(engine::LogLevel::Warning, "Could not save settings"));
    // Claiming uses the notice up. The second failed flush below must not raise it again, although
    // saveProblem() stays true.
    EXPECT_TRUE(store.claimSaveProblemNotice());
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.claimSaveProblemNotice()) << "once a run";

    // Only the obstacle is removed, so the flush that follows must recreate the folder itself. It
    // still has Level 3 to write, because the failed flushes kept the change.
    fs::remove(data);
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.saveProblem());
    EXPECT_EQ(SettingsStore(data / "settings.json").getInt("Level"), 3);
}

// Here the obstacle is present before the store opens, so the problem and its notice exist without
// any failed flush.
TEST_F(SettingsHostileFiles, AFolderThatCannotHoldTheFileMeansNoSavesFromTheStart) {
    writeBytes(m_dir / "data", "not a folder");
    SettingsStore store(m_dir / "data" / "settings.json");
    EXPECT_FALSE(store.persistent());
    EXPECT_TRUE(store.saveProblem());
    EXPECT_TRUE(store.claimSaveProblemNotice());
    // The file standing in the folder's place must come through the open unchanged.
    EXPECT_EQ(readBytes(m_dir / "data"), "not a folder");
}

}  // namespace
