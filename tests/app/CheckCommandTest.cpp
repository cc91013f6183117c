// `velmorra check` over asset folders holding broken files: every error counts,
// whichever file it is in and whether or not a scene uses that file.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/Application.h"

namespace fs = std::filesystem;

namespace {

// A temporary asset folder removed when it goes out of scope. The process id in its name keeps
// test processes running at the same time apart.
struct Folder {
    fs::path root;
    Folder() {
        root = fs::temp_directory_path() / ("velmorra-check-" + std::to_string(::getpid()));
        fs::remove_all(root);
    }
    ~Folder() { fs::remove_all(root); }
    // Creates the parent folders as needed, the root included, since the constructor only clears
    // the path.
    void write(const std::string& relative, const std::string& text) const {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << text;
    }
};

TEST(CheckCommand, FailsOnEveryBrokenFileItFinds) {
    const std::string good = R"({"kind": "scene", "objects": [{"name": "A"}]})";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        int status;
        const char* says;
    };
    // Each case pairs a set of files with the exit status and a piece of the expected message.
    // Orphan fragments must be checked even where no scene includes them. In the last case 2e615
    // is far beyond a double's range of about 1.8e308, so the error comes at the number's last
    // digit, column 5, before the stray letter.
    const std::vector<Case> cases = {
        {"a good scene", {{"scenes/Good.json", good}}, app::kExitOk, "no errors"},
        {"a fragment no scene includes",
         {{"scenes/Good.json", good},
          {"scenes/parts/orphan.json", R"({"kind": "fragment", "objects": [{"name": "B", "tag": 5}]})"}},
         app::kExitLoadFailed, "orphan.json: /objects/0/tag: expected a string, found 5"},
        {"a fragment that refers to nothing it has",
         {{"scenes/parts/orphan.json",
           R"({"kind": "fragment", "objects": [{"name": "B", "components": [{"type": "Recorder", "Target": "@x"}]}]})"}},
         app::kExitLoadFailed, "no object with id \"x\""},
        {"an included fragment is checked once, through its scene",
         {{"scenes/Uses.json", R"({"kind": "scene", "objects": [{"include": "parts/ok"}]})"},
          {"scenes/parts/ok.json", R"({"kind": "fragment", "objects": [{"name": "B"}]})"}},
         app::kExitOk, "no errors"},
        {"a kind that is not a string", {{"scenes/Odd.json", R"({"kind": 3, "objects": []})"}}, app::kExitLoadFailed,
         "/kind: expected \"scene\""},
        {"a data file with a mistyped type", {{"data/Odd.json", R"({"kind": "data", "type": 3, "value": {}})"}},
         app::kExitLoadFailed, "/type: expected the name of a data type"},
        {"six bytes that overflow", {{"scenes/Six.json", "2e615o"}}, app::kExitLoadFailed,
         "Six.json: invalid JSON at line 1, column 5: number overflow parsing '2e615'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case. All cases share one path, so the destructor must clear it
        // before the next begins.
        Folder folder;
        for (const auto& [path, text] : c.files) folder.write(path, text);
        ::testing::internal::CaptureStderr();
        const int status = app::runCheck({folder.root.string()}, false);
        // The verdict is read from standard error in the passing cases too, where "no errors" is
        // expected.
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
}

}  // namespace
