// Recording a session and replaying it: what a recording's header may choose,
// what a replay of another version says, and a recording that cannot be
// written (a full disk, a folder nobody may write in) reported once while the
// game goes on.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/ScriptHeader.h"
#include "app/SessionRecorder.h"
#include "app/Version.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

// Empties and recreates one named folder under the system's temporary directory, so a test does
// not see what an earlier run left. Nothing removes the folder at the end of a test; the next call
// with the same name does. Names must therefore differ between tests, since a second call with the
// same one deletes the first one's files.
fs::path scratch(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("velmorra_recorder_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Opened in binary so the bytes come back unchanged and two files can be compared exactly. A file
// that is missing or cannot be opened gives an empty string instead of an exception, so the
// comparison in the calling test is what fails.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts log records, not occurrences: the comparison adds 0 or 1 per record, so a message holding
// the fragment twice still counts once. That is what lets the tests below tell "reported once"
// from "reported again".
std::size_t countContaining(const engine::CaptureLogSink& log, const std::string& fragment) {
    std::size_t n = 0;
    for (const auto& r : log.records()) n += r.message.find(fragment) != std::string::npos;
    return n;
}

// Runs velmorra in this process, the console quiet; returns the exit status.
int play(const std::vector<std::string>& args, std::string* errors = nullptr) {
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    // Both captures have to be open before the run and closed after it, because gtest allows one
    // capture of a stream at a time; one left open would abort the next call of play.
    const int status = app::run(args);
    ::testing::internal::GetCapturedStdout();
    const std::string said = ::testing::internal::GetCapturedStderr();
    if (errors) *errors = said;
    return status;
}

// applyScriptHeader answers with an empty string when it took the header and with a message when
// it refused it. The table goes through both answers, one header at a time.
TEST(ScriptHeader, AScriptChoosesOnlyHowTheGameStartsNeverAFile) {
    struct Case {
        const char* args;
        const char* problem;  // "" when taken
    };
    // The first two rows use options a header may set. The next eight each hold an option that is
    // refused by name, one of them after a permitted --scene, which does not rescue it. In the
    // last two the option is permitted but its use is wrong: --mode without --level, and a frame
    // time of 5.
    for (const Case c : {
             Case{"--scene UiHarness --frame-time 0.02 --set TotalMoney=200 --offline", ""},
             Case{"--mode 1 --level 3", ""},
             Case{"--data-dir /tmp/elsewhere", "the header's --data-dir is not taken from a script"},
             Case{"--scene UiHarness --asset-root /tmp/mods", "the header's --asset-root is not taken"},
             Case{"--record /home/her/.bashrc", "the header's --record is not taken"},
             Case{"--settings /etc/passwd", "the header's --settings is not taken"},
             Case{"--script other.vms", "the header's --script is not taken"},
             Case{"--services-config x.json", "the header's --services-config is not taken"},
             Case{"--screenshot shot.png", "the header's --screenshot is not taken"},
             Case{"--headless --frames 9", "the header's --headless is not taken"},
             Case{"--mode 0", "the header's args: --mode and --level go together"},
             Case{"--frame-time 5", "the header's args: --frame-time needs seconds"},
         }) {
        // Fresh options for each row: values already present win over a header's, so a scene left
        // from one row would change what the next one tests.
        app::Options options;
        // The row's text becomes the args line of a small script, followed by one command, so it
        // passes through the same reader as a real script's header.
        const std::string problem =
            app::applyScriptHeader(app::readScriptHeader(std::string("# args: ") + c.args + "\nwait 1\n"), options);
        if (std::string(c.problem).empty()) EXPECT_EQ(problem, "") << c.args;
        else EXPECT_NE(problem.find(c.problem), std::string::npos) << c.args << ": " << problem;
    }
}

// The same header is applied twice: to untouched options, where its values must arrive, and to
// options parsed from a command line, where they must give way.
TEST(ScriptHeader, TheCommandLineWinsOverTheHeader) {
    // The header ends at the first command. The plain comment in the middle is passed over, but
    // the args line after "wait 1" is no longer header, so the scene stays UiHarness and not
    // Ignored.
    const app::ScriptHeader header = app::readScriptHeader(
        "# args: --scene UiHarness --mode 0 --level 2 --frame-time 0.02 --set A=1 --set \"Spaced Key=0.5\"\n"
        "# recorded-with: velmorra 0.1.0\n"
        "# a comment\n"
        "wait 1\n"
        "# args: --scene Ignored\n");
    EXPECT_EQ(header.recordedWith, "0.1.0");

    app::Options fromHeader;
    ASSERT_EQ(app::applyScriptHeader(header, fromHeader), "");
    EXPECT_EQ(fromHeader.scene, "UiHarness");
    EXPECT_EQ(fromHeader.mode, 0);
    EXPECT_EQ(fromHeader.level, 2);
    EXPECT_EQ(fromHeader.frameTime, 0.02);
    ASSERT_EQ(fromHeader.settings.size(), 2u);
    EXPECT_EQ(fromHeader.settings[1].key, "Spaced Key") << "a quoted --set keeps the spaces of its key";

    // Gives a different value for everything the header sets except "Spaced Key", so a header
    // value that wrongly won would show in the checks below.
    const auto parsed = app::parseCommandLine({"--headless", "--scene", "MainMenu", "--mode", "1", "--level", "0",
                                               "--frame-time", "0.01", "--set", "A=2", "--script", "x.vms"});
    ASSERT_EQ(parsed.error, "");
    app::Options options = parsed.options;
    ASSERT_EQ(app::applyScriptHeader(header, options), "");
    EXPECT_EQ(options.scene, "MainMenu");
    EXPECT_EQ(options.mode, 1);
    // Zero is a level the player can ask for, so it must count as given; treating it as unset
    // would let the header's 2 through.
    EXPECT_EQ(options.level, 0);
    EXPECT_EQ(options.frameTime, 0.01);
    // Settings are joined, not merged by key: the header's A=1 and Spaced Key=0.5 come first, then
    // the command line's A=2, which makes three entries with A in there twice.
    ASSERT_EQ(options.settings.size(), 3u);
    EXPECT_EQ(options.settings.back().key, "A") << "the command line's value is applied last, so it wins";
    // std::get throws if the value is held as another type, so this also checks that "2" was read
    // as an integer.
    EXPECT_EQ(std::get<int>(options.settings.back().value), 2);
}

TEST(Replay, AScriptRecordedWithAnotherVersionSaysSoAndStillRuns) {
    const fs::path dir = scratch("version");
    struct Case {
        std::string recordedWith;
        bool warned;
    };
    // An older version warns, while the running version and a script with no recorded-with line
    // stay quiet. The first row needs kVersion to be something other than 0.1.0.
    for (const Case& c : {Case{"0.1.0", true}, Case{std::string(app::kVersion), false}, Case{"", false}}) {
        const fs::path script = dir / "session.vms";
        // The stream is a temporary, destroyed at the end of this statement, so the script is
        // flushed and closed before play reads it.
        std::ofstream(script) << "# args: --scene UiHarness\n"
                              << (c.recordedWith.empty() ? "" : "# recorded-with: velmorra " + c.recordedWith + "\n")
                              << "wait-frames 3\n";
        auto log = std::make_shared<engine::CaptureLogSink>();
        engine::ScopedLogSink scope(log);
        fs::remove_all(dir / "data");
        EXPECT_EQ(play({"--headless", "--asset-root", VELMORRA_TEST_FIXTURES, "--data-dir", (dir / "data").string(),
                        "--script", script.string()}),
                  app::kExitOk);
        // The full sentence is checked first and then its opening words alone. With an empty
        // version the full text would read "version ; this is", which a differently worded notice
        // would not match; the shorter fragment catches that.
        const std::string notice = "was recorded with version " + c.recordedWith + "; this is " +
                                   std::string(app::kVersion) + ", so the replay may not match";
        EXPECT_EQ(countContaining(*log, notice), c.warned ? 1u : 0u) << c.recordedWith;
        EXPECT_EQ(countContaining(*log, "was recorded with version"), c.warned ? 1u : 0u) << c.recordedWith;
    }
}

TEST(Replay, AHeaderAskingForAFileStopsTheRunBeforeAnythingIsWritten) {
    const fs::path dir = scratch("refused");
    const fs::path script = dir / "session.vms";
    // A permitted --scene stands before the refused --record, so the run has to reject the header
    // as a whole and not just skip the option it dislikes.
    std::ofstream(script) << "# args: --scene UiHarness --record " << (dir / "planted.vms").string() << "\nwait 1\n";
    EXPECT_EQ(play({"--headless", "--asset-root", VELMORRA_TEST_FIXTURES, "--data-dir", (dir / "data").string(),
                    "--script", script.string()}),
              app::kExitLoadFailed);
    EXPECT_FALSE(fs::exists(dir / "planted.vms"));
}

TEST(Replay, ARecordingReplayedOverAStoreThatHoldsValuesSaysSo) {
    const fs::path dir = scratch("store");
    struct Case {
        bool recording;
        bool storeHasValues;
        bool warned;
    };
    // The notice needs both conditions: the script must be a recording, known by its recorded-with
    // line, and the store must already hold values. The other two rows take one condition away in
    // turn.
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        const fs::path data = dir / "data";
        // The store outlives a run, so without this the second row, which needs an empty store,
        // would find the first row's settings.json.
        fs::remove_all(data);
        fs::create_directories(data);
        if (c.storeHasValues)
            std::ofstream(data / "settings.json")
                << R"({"format": "velmorra-settings", "version": 1, "ints": {"TotalMoney": 900}, "floats": {}})";
        const fs::path script = dir / "session.vms";
        std::ofstream(script) << "# args: --scene UiHarness --set Taps=0\n"
                              << (c.recording ? "# recorded-with: velmorra " + std::string(app::kVersion) + "\n" : "")
                              << "wait-frames 2\n";
        auto log = std::make_shared<engine::CaptureLogSink>();
        engine::ScopedLogSink scope(log);
        EXPECT_EQ(play({"--headless", "--asset-root", VELMORRA_TEST_FIXTURES, "--data-dir", data.string(), "--script",
                        script.string()}),
                  app::kExitOk);
        EXPECT_EQ(countContaining(*log, "already holds values; the recorded session started without them"),
                  c.warned ? 1u : 0u)
            << c.recording << c.storeHasValues;
    }
}

TEST(Replay, RecordingOverTheScriptBeingPlayedIsRefused) {
    const fs::path dir = scratch("same");
    const fs::path script = dir / "mine.vms";
    std::ofstream(script) << "# scene: UiHarness\ntap Canvas/Tap\n";
    const std::string before = readAll(script);
    // The "." in the middle makes the --record path a different string for the same file, so
    // comparing the two paths as text would not notice the clash.
    EXPECT_EQ(play({"--headless", "--asset-root", VELMORRA_TEST_FIXTURES, "--data-dir", (dir / "data").string(),
                    "--scene", "UiHarness", "--script", script.string(), "--record",
                    (dir / "." / "mine.vms").string()}),
              app::kExitBadCommandLine);
    // Unchanged bytes show that the refusal came before the recording was opened for writing,
    // which would have emptied the script.
    EXPECT_EQ(readAll(script), before);
}

// A script with taps and waits across more than one write of the recorder.
void writeTapScript(const fs::path& script) {
    std::ofstream out(script);
    out << "# scene: UiHarness\n";
    // Each tap adds one to the Taps setting, so this script adds five: a store starting at 0 ends
    // at 5, one starting at 2 ends at 7. Later checks depend on that count.
    for (int i = 0; i < 5; ++i) out << "tap Canvas/Tap\nwait 1\n";
}

TEST(SessionRecorder, TheStoreTheSessionFoundTravelsInTheRecording) {
    const fs::path dir = scratch("startstore");
    fs::create_directories(dir / "played");
    // Progress from earlier sessions, a float that needs all its digits, and a key with a space.
    std::ofstream(dir / "played" / "settings.json")
        << R"({"format": "velmorra-settings", "version": 1, "ints": {"TotalMoney": 900, "Level 7 stars": 2},)"
        << R"( "floats": {"Volume": 0.1, "Whole": 3.0}})";
    writeTapScript(dir / "taps.vms");
    ASSERT_EQ(play({"--headless", "--asset-root", VELMORRA_TEST_FIXTURES, "--data-dir", (dir / "played").string(),
                    "--scene", "UiHarness", "--set", "Taps=2", "--script", (dir / "taps.vms").string(), "--record",
                    (dir / "session.vms").string()}),
              app::kExitOk);
    const std::string session = readAll(dir / "session.vms");
    // Stored values come before the session's own --set, so Taps=2 is applied last on replay as it
    // was in play. The frame time is 1/60 and Volume the float nearest 0.1, both with enough
    // digits to read back as the same number. Whole keeps its ".0" because a bare 3 would come
    // back as an integer.
    EXPECT_EQ(session.substr(0, session.find('\n')),
              "# args: --scene UiHarness --frame-time 0.016666666666666666 --set \"Level 7 stars=2\" "
              "--set TotalMoney=900 --set Volume=0.100000001 --set Whole=3.0 --set Taps=2");
    // The replay gets a new data directory and no --scene or --set, so whatever it knows of the
    // first session's start comes from the recording's header.
    ASSERT_EQ(play({"--headless", "--asset-root", VELMORRA_TEST_FIXTURES, "--data-dir", (dir / "replayed").string(),
                    "--script", (dir / "session.vms").string()}),
              app::kExitOk);
    const std::string played = readAll(dir / "played" / "settings.json");
    EXPECT_NE(played.find("\"Taps\": 7"), std::string::npos) << played;
    // Taps went from 2 to 7 in both runs. Comparing the whole files also covers the values the
    // taps left alone, such as TotalMoney at 900, and whether each is stored as an integer or a
    // float.
    EXPECT_EQ(readAll(dir / "replayed" / "settings.json"), played);
}

TEST(SessionRecorder, AReplayThatDriftsFromTheSessionFailsSayingWhere) {
    const fs::path dir = scratch("drift");
    writeTapScript(dir / "taps.vms");
    ASSERT_EQ(play({"--headless", "--asset-root", VELMORRA_TEST_FIXTURES, "--data-dir", (dir / "played").string(),
                    "--scene", "UiHarness", "--script", (dir / "taps.vms").string(), "--record",
                    (dir / "session.vms").string()}),
              app::kExitOk);
    // One tap lost on the way: the finger never goes down, so the button sees one tap fewer.
    std::string session = readAll(dir / "session.vms");
    const std::size_t tap = session.find("touch 9002 began");
    ASSERT_NE(tap, std::string::npos) << session;
    // Removes the line from its first character through its newline: the length is the newline's
    // position plus one, less the start. The rest of that touch stays in the script.
    session.erase(tap, session.find('\n', tap) + 1 - tap);
    std::ofstream(dir / "drifted.vms") << session;
    std::string errors;
    EXPECT_EQ(play({"--headless", "--asset-root", VELMORRA_TEST_FIXTURES, "--data-dir", (dir / "replayed").string(),
                    "--script", (dir / "drifted.vms").string()},
                   &errors),
              app::kExitExpectationFailed);
    // The tap script states no expectation, so the 5 comes from the recording, which carries the
    // setting's final value. With one of five taps lost the replay reaches 4 and the run fails.
    EXPECT_NE(errors.find("expected setting \"Taps\" == 5, found 4"), std::string::npos) << errors;
}

TEST(SessionRecorder, ARecordingThatCannotBeWrittenIsReportedOnceAndTheGameGoesOn) {
    const fs::path dir = scratch("unwritable");
    fs::create_directories(dir / "readonly");
    // Read and execute let the owner list and enter the folder but not create a file in it, which
    // is what makes the recording fail there.
    fs::permissions(dir / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_directories(dir / "a folder.vms");
    writeTapScript(dir / "taps.vms");
    struct Case {
        fs::path target;
        const char* why;
        bool skip;
    };
    // The targets fail at different moments: /dev/full can be opened and refuses the data when it
    // is written, while the others cannot be opened as a file at all. Rows whose failure depends
    // on the user or the system carry a condition for leaving them out.
    const std::vector<Case> cases = {
        {"/dev/full", "No space left on device", false},
        {dir / "readonly" / "session.vms", "Permission denied", ::geteuid() == 0},  // root writes anywhere
        {"/sys/velmorra-session.vms", "Permission denied", !fs::is_directory("/sys/kernel")},  // not even root
        {dir / "missing" / "session.vms", "No such file or directory", false},
        {dir / "a folder.vms", "Is a directory", false},
    };
    for (const Case& c : cases) {
        if (c.skip) continue;
        const fs::path data = dir / "data";
        // Taps is kept in this directory's store; carried over, the second target would end at 10
        // and not the 5 checked below.
        fs::remove_all(data);
        auto log = std::make_shared<engine::CaptureLogSink>();
        engine::ScopedLogSink scope(log);
        const int status = play({"--headless", "--asset-root", VELMORRA_TEST_FIXTURES, "--data-dir", data.string(),
                                 "--scene", "UiHarness", "--script", (dir / "taps.vms").string(), "--record",
                                 c.target.string(), "--print-settings"});
        EXPECT_EQ(status, app::kExitOk) << c.target;
        EXPECT_EQ(countContaining(*log, "recording: " + c.target.string() + " cannot be written (" + c.why +
                                            "); the game goes on without recording to it"),
                  1u)
            << c.target;
        // The bare prefix matches any wording, so together with the check above it shows that no
        // second, different complaint about the recording was logged.
        EXPECT_EQ(countContaining(*log, "recording:"), 1u) << c.target << ": once, however long the session";
        // The game went on: the taps reached the store, and the data directory's copy is whole.
        std::ifstream store(data / "settings.json");
        std::stringstream text;
        text << store.rdbuf();
        EXPECT_NE(text.str().find("\"Taps\": 5"), std::string::npos) << text.str();
        // The data directory gets its own copy of the session, whose writing must not depend on
        // the --record target. It is checked for the header at its very start, for more than ten
        // lines, and for a wait command standing at the start of a line.
        const std::string kept = readAll(data / app::kLastSessionFile);
        EXPECT_EQ(kept.rfind("# args: --scene UiHarness", 0), 0u) << kept;
        EXPECT_GT(std::count(kept.begin(), kept.end(), '\n'), 10) << kept;
        EXPECT_NE(kept.find("\nwait-frames "), std::string::npos);
    }
    fs::permissions(dir / "readonly", fs::perms::owner_all);
}

TEST(SessionRecorder, TheDataDirectoryCopyNeverFollowsALinkOutOfTheFolder) {
    const fs::path dir = scratch("link");
    const fs::path outside = dir / "outside.txt";
    std::ofstream(outside) << "not the game's\n";
    fs::create_directories(dir / "data");
    // The link is in place before the run, under the very name the recorder uses for its copy.
    // Writing through it would replace the text of outside.txt.
    fs::create_symlink(outside, dir / "data" / app::kLastSessionFile);
    writeTapScript(dir / "taps.vms");
    auto log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(log);
    EXPECT_EQ(play({"--headless", "--asset-root", VELMORRA_TEST_FIXTURES, "--data-dir", (dir / "data").string(),
                    "--scene", "UiHarness", "--script", (dir / "taps.vms").string(), "--record",
                    (dir / "mine.vms").string()}),
              app::kExitOk);
    EXPECT_EQ(readAll(outside), "not the game's\n");
    // The file name is spelled out here while the link above uses kLastSessionFile, so a change to
    // that constant needs this text changed with it.
    EXPECT_EQ(countContaining(*log, "last-session.vms cannot be written (it is a symbolic link, which is never followed)"),
              1u);
    // The two outputs fail independently: the refused copy must not stop the file named by
    // --record, which still has to hold a touch from late in the session.
    EXPECT_NE(readAll(dir / "mine.vms").find("touch 9004 ended"), std::string::npos) << "the player's own file is whole";
}

}  // namespace
