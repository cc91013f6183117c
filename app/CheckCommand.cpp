/*
 * Validates asset files and reports each error on stderr, ending in a count and an exit status.
 * runCheck calls checkPath for each given path, or for the shipped assets when there is none, and
 * the error and file counts are shared across those calls. Within one path the scene loader checks
 * the files first while collecting what they include; fragments that were not included are then
 * checked on their own, which works only after the whole file list has been seen. Folders finally
 * go through the checks for the other asset kinds.
 */
#include <algorithm>
#include <cstdio>
#include <set>

#include "app/Application.h"
#include "engine/assets/AssetRegistry.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/assets/AssetFiles.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// A missing or non-string "kind" simply means no fragment; the type is tested before get_ref,
// which would throw on another type.
bool isFragment(const nlohmann::json& document) {
    if (!document.is_object()) return false;
    const auto kind = document.find("kind");
    return kind != document.end() && kind->is_string() && kind->get_ref<const std::string&>() == "fragment";
}

// A missing folder gives an empty list, not an error. Sorting makes the output order independent
// of the order the file system lists entries in.
std::vector<fs::path> jsonFilesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return files;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

// Checks one asset folder (holding scenes/ and templates/) or a single file.
int checkPath(const fs::path& path, bool verbose, std::size_t& errorCount, std::size_t& fileCount) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        // Failure is reported through errorCount alone; the return value is 0 on each way out.
        std::fprintf(stderr, "%s: no such file or folder\n", path.string().c_str());
        ++errorCount;
        return 0;
    }
    const bool single = fs::is_regular_file(path, ec);
    // A single file is checked against the asset folder it sits in, then the shipped assets.
    fs::path root = path;
    if (single) {
        root = path.parent_path();
        while (!root.empty() && root.filename() != "scenes" && root.filename() != "templates" &&
               root.filename() != "data" && root != root.root_path())
            root = root.parent_path();
        // For assets/scenes/city/a.json the walk stops at assets/scenes, and its parent, assets,
        // becomes the root. If no known folder name is met on the way up, the file's own folder
        // serves instead.
        root = root.empty() || root == root.root_path() ? path.parent_path() : root.parent_path();
    }
    engine::World world;
    world.assets().addRootFront(root);
    engine::SceneLoader loader(world, world.assets());

    std::vector<fs::path> files;
    if (single) {
        files.push_back(path);
    } else {
        for (auto& f : jsonFilesUnder(path / "scenes")) files.push_back(f);
        for (auto& f : jsonFilesUnder(path / "templates")) files.push_back(f);
        for (auto& f : jsonFilesUnder(path / "data")) files.push_back(f);
        // An existing but empty scenes/ or templates/ folder passes with nothing to check; only a
        // path that has neither, and no data files, is an error.
        if (files.empty() && !fs::is_directory(path / "scenes", ec) && !fs::is_directory(path / "templates", ec)) {
            std::fprintf(stderr, "%s: holds no scenes/ or templates/ files to check\n", path.string().c_str());
            ++errorCount;
            return 0;
        }
    }
    std::vector<std::string> included;
    std::set<std::string> fragments;
    for (const auto& file : files) {
        ++fileCount;
        auto errors = loader.check(file, &included);
        std::vector<engine::LoadError> ignored;
        // Reads the file a second time just to learn whether it is a fragment; load errors from
        // this read go into a list that is not printed or counted.
        if (auto parsed = engine::SceneLoader::readFile(file, ignored); parsed && isFragment(parsed->document))
            fragments.insert(fs::weakly_canonical(file).string());
        for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.text().c_str());
        errorCount += errors.size();
        if (verbose && errors.empty()) std::fprintf(stderr, "ok %s\n", file.string().c_str());
    }
    // A fragment no scene includes is still checked: its errors are errors wherever it ends up.
    const std::set<std::string> includedSet(included.begin(), included.end());
    for (const auto& f : fragments) {
        // The match is on exact text: fragments are stored as resolved paths, so the loader's
        // included list must use the same form.
        if (includedSet.count(f)) continue;
        // The warning does not add to the error count, so an unused but valid fragment leaves the
        // exit status at 0.
        std::fprintf(stderr, "warning: %s: no scene includes this fragment\n", f.c_str());
        const auto errors = loader.checkFragment(f);
        for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.text().c_str());
        errorCount += errors.size();
    }
    // Materials, animators, animation clips and sprite sheets are checked by their own modules.
    if (!single) {
        for (const auto& e : engine::checkAssetFolders(path, world.assets(), &fileCount)) {
            std::fprintf(stderr, "%s\n", e.text().c_str());
            ++errorCount;
        }
    }
    return 0;
}

}  // namespace

int runCheck(const std::vector<std::string>& paths, bool verbose) {
    auto console = std::make_shared<engine::ConsoleLogSink>(stderr, engine::LogLevel::Error);
    engine::ScopedLogSink scope(console);
    std::size_t errors = 0, files = 0;
    if (paths.empty()) checkPath(engine::AssetRegistry::defaultRoot(), verbose, errors, files);
    for (const auto& p : paths) checkPath(p, verbose, errors, files);
    // The status depends on the total over all paths, so one bad path does not stop the later ones
    // from being checked.
    if (errors) {
        std::fprintf(stderr, "check: %zu error%s in %zu file%s\n", errors, errors == 1 ? "" : "s", files,
                     files == 1 ? "" : "s");
        return kExitLoadFailed;
    }
    std::fprintf(stderr, "check: %zu file%s, no errors\n", files, files == 1 ? "" : "s");
    return kExitOk;
}

}  // namespace app
