// `velmorra report DIR`: one tar archive of the last session, the log, the
// store and the version, read from the data directory alone; links, folders
// and devices in its place are left out and said so.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/BugReport.h"
#include "app/CommandLine.h"
#include "app/TarWriter.h"
#include "app/Version.h"

namespace fs = std::filesystem;

namespace {

// Emptied on entry rather than on exit, so leftovers from an earlier run cannot affect the result.
// Each test that uses it passes a different name and so gets its own folder.
fs::path scratch(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("velmorra_report_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Binary mode keeps the bytes exact for comparison with the archive. A file that cannot be opened
// yields an empty string.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the command inside the test process and returns its exit status. Both streams are captured
// and joined, standard output first, so callers can search the text without caring which stream
// carried it.
int report(const fs::path& out, const fs::path& data, std::string* printed = nullptr) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = app::run({"report", out.string(), "--data-dir", data.string()});
    const std::string said = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    if (printed) *printed = said;
    return status;
}

// The folder must exist, as the iterator throws otherwise. The order is unspecified, so callers
// index the result only where a single archive is expected.
std::vector<fs::path> archivesIn(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".tar") found.push_back(e.path());
    return found;
}

// The archive unpacked by the system's own tar, name -> contents.
std::map<std::string, std::string> unpack(const fs::path& archive) {
    // Unpacked beside the archive under a name ending in "-unpacked", which archivesIn does not
    // count because its extension is not ".tar".
    const fs::path into = archive.parent_path() / (archive.stem().string() + "-unpacked");
    fs::remove_all(into);
    fs::create_directories(into);
    const std::string command = "tar -xf '" + archive.string() + "' -C '" + into.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::map<std::string, std::string> files;
    // Folders are skipped, and the keys are paths relative to the unpacking folder, so they begin
    // with the archive's own top folder.
    for (const auto& e : fs::recursive_directory_iterator(into))
        if (e.is_regular_file()) files[fs::relative(e.path(), into).string()] = readAll(e.path());
    return files;
}

TEST(BugReport, GathersTheSessionTheLogTheStoreAndTheVersion) {
    const fs::path dir = scratch("whole");
    const fs::path data = dir / "data";
    fs::create_directories(data);
    std::ofstream(data / "last-session.vms") << "# args: --scene splash\nwait-frames 10\n";
    std::ofstream(data / "velmorra.log") << "[frame 0 at 0.000 s] [info] hello\n";
    std::ofstream(data / "settings.json") << "{\"ints\": {\"TotalMoney\": 200}}\n";
    // Present in the data folder to prove that the report picks named files instead of taking
    // everything; the exact list of names below would show it.
    std::ofstream(data / "consent.json") << "{}\n";  // not asked for

    std::string printed;
    ASSERT_EQ(report(dir / "out", data, &printed), app::kExitOk) << printed;
    const auto archives = archivesIn(dir / "out");
    ASSERT_EQ(archives.size(), 1u);
    EXPECT_NE(printed.find("wrote the bug report " + archives[0].string()), std::string::npos) << printed;
    const auto files = unpack(archives[0]);
    std::vector<std::string> names;
    // The map iterates in sorted order, which is why the expected names are listed alphabetically.
    for (const auto& [name, text] : files) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"velmorra-report/last-session.vms", "velmorra-report/report.txt",
                                               "velmorra-report/settings.json", "velmorra-report/velmorra.log"}));
    EXPECT_EQ(files.at("velmorra-report/last-session.vms"), readAll(data / "last-session.vms"));
    EXPECT_EQ(files.at("velmorra-report/velmorra.log"), readAll(data / "velmorra.log"));
    EXPECT_EQ(files.at("velmorra-report/settings.json"), readAll(data / "settings.json"));
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // version is the first line.
    EXPECT_EQ(files.at("velmorra-report/report.txt").rfind("velmorra " + std::string(app::kVersion) + "\n", 0), 0u);

    // A second report in the same second gets a name of its own.
    ASSERT_EQ(report(dir / "out", data), app::kExitOk);
    // Two archives means the second run did not overwrite the first.
    EXPECT_EQ(archivesIn(dir / "out").size(), 2u);
}

// Puts a link, a folder and a FIFO under the three names the report collects. The command must
// still succeed, with each refusal written in report.txt.
TEST(BugReport, NothingOutsideTheDataDirectoryGoesIn) {
    const fs::path dir = scratch("escape");
    const fs::path data = dir / "data";
    fs::create_directories(data);
    const fs::path secret = dir / "secret.txt";
    std::ofstream(secret) << "her bank password\n";
    fs::create_symlink(secret, data / "settings.json");           // a link out of the folder
    fs::create_directories(data / "last-session.vms");             // a folder where a file should be
    ASSERT_EQ(::mkfifo((data / "velmorra.log").c_str(), 0600), 0);  // would block a plain read forever

    std::string printed;
    ASSERT_EQ(report(dir / "out", data, &printed), app::kExitOk) << printed;
    const auto archives = archivesIn(dir / "out");
    ASSERT_EQ(archives.size(), 1u);
    // The raw archive is searched, not just the unpacked files. Tar stores contents uncompressed,
    // so the text would be found under whatever name it had been packed.
    EXPECT_EQ(readAll(archives[0]).find("her bank password"), std::string::npos);
    const auto files = unpack(archives[0]);
    // Only report.txt may remain, as all three candidates were refused.
    ASSERT_EQ(files.size(), 1u);
    const std::string& notes = files.at("velmorra-report/report.txt");
    EXPECT_NE(notes.find("settings.json: a symbolic link, left out"), std::string::npos) << notes;
    EXPECT_NE(notes.find("last-session.vms: a folder, left out"), std::string::npos) << notes;
    EXPECT_NE(notes.find("velmorra.log: not a regular file, left out"), std::string::npos) << notes;
}

TEST(BugReport, ALongLogGoesInAsItsTail) {
    const fs::path dir = scratch("tail");
    const fs::path data = dir / "data";
    fs::create_directories(data);
    // Grown to at least 100000 bytes over the limit, so that a cut is certain. The numbered lines
    // differ from each other, so a tail taken from the wrong offset would not compare equal.
    std::string log;
    for (int i = 0; log.size() < app::kReportLogBytes + 100000; ++i)
        log += "[frame " + std::to_string(i) + " at 0.000 s] [info] line\n";
    std::ofstream(data / "velmorra.log") << log;
    ASSERT_EQ(report(dir / "out", data), app::kExitOk);
    const auto files = unpack(archivesIn(dir / "out").at(0));
    // The tail is exact to the byte and may begin in the middle of a line.
    EXPECT_EQ(files.at("velmorra-report/velmorra.log"), log.substr(log.size() - app::kReportLogBytes));
    EXPECT_NE(files.at("velmorra-report/report.txt").find("velmorra.log: its last 2 MiB only"), std::string::npos);
    // An absent session file is noted in the report and is not an error.
    EXPECT_NE(files.at("velmorra-report/report.txt").find("last-session.vms: not there"), std::string::npos);
}

TEST(BugReport, NoDataDirectoryIsAnErrorAndWritesNothing) {
    const fs::path dir = scratch("none");
    EXPECT_EQ(report(dir / "out", dir / "never-played"), app::kExitLoadFailed);
    // A failed run must not even create the output folder.
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST(BugReport, TheCommandLineNeedsOneFolder) {
    // In turn: no folder, two folders, an unknown option, and an option missing its value. The
    // argument count is printed to help tell the cases apart.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"report"}, {"report", "a", "b"}, {"report", "a", "--bogus"}, {"report", "a", "--data-dir"}}) {
        const auto parsed = app::parseCommandLine(args);
        EXPECT_FALSE(parsed.error.empty()) << args.size();
    }
    const auto parsed = app::parseCommandLine({"report", "out", "--data-dir", "d"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options.report);
    EXPECT_EQ(parsed.options.reportDir, "out");
    EXPECT_EQ(parsed.options.dataDir, fs::path("d"));
}

TEST(TarWriter, NamesThatCouldLeaveTheUnpackingFolderAreRefused) {
    // These include names that climb with "..", at the start or further in, an absolute path, an
    // empty path component and a leading "./".
    for (const char* name : {"../x", "a/../../x", "/etc/x", "", "a//b", "./x"})
        EXPECT_FALSE(app::tarArchive({{name, "x", 0}})) << name;
    // The tar header's name field has 100 bytes, so 101 characters is the first length that does
    // not fit.
    EXPECT_FALSE(app::tarArchive({{std::string(101, 'a'), "x", 0}})) << "longer than the header holds";
    // 513 bytes is one more than a block, so the data takes two blocks, 1024 bytes. With a
    // 512-byte header and 1024 bytes of end blocks the archive is 2560 bytes.
    const auto archive = app::tarArchive({{"a/b.txt", std::string(513, 'z'), 0}});
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->size(), 512u + 1024u + 1024u) << "header, data padded to blocks, two end blocks";
}

}  // namespace
