/*
 * Provides a reader that gathers errors together with their place in a JSON document, and a list
 * of checks to run over whole asset folders. A parser calls enter and leave in matched pairs as it
 * walks the document. error() stamps the current position on the message, so a missed leave would
 * misplace the ones after it. Checks are added through registerAssetFolderCheck, and
 * checkAssetFolders later runs them in order of folder and extension.
 */
#include "engine/assets/AssetFiles.h"

#include <algorithm>
#include <map>

#include "engine/assets/AssetRegistry.h"

namespace engine {

namespace fs = std::filesystem;

AssetFileReader::AssetFileReader(std::string file, const AssetRegistry& assets)
    : m_file(std::move(file)), m_assets(assets) {}

std::optional<nlohmann::json> AssetFileReader::parse(const fs::path& path) {
    std::vector<LoadError> errors;
    auto parsed = SceneLoader::readFile(path, errors);
    // Relabels the loader's errors with this reader's file name and keeps their pointer and
    // message.
    for (auto& e : errors) m_errors.push_back(LoadError{m_file, e.pointer, e.message});
    if (!parsed) return std::nullopt;
    return std::move(parsed->document);
}

// The tokens layers, 0 and name give "/layers/0/name". With nothing entered the result is "",
// which in JSON Pointer means the whole document.
std::string AssetFileReader::pointer() const {
    std::string out;
    for (const auto& token : m_path) out += "/" + token;
    return out;
}

void AssetFileReader::error(const std::string& message) { m_errors.push_back(LoadError{m_file, pointer(), message}); }
void AssetFileReader::enter(const std::string& token) { m_path.push_back(jsonPointerToken(token)); }
void AssetFileReader::leave() {
    if (!m_path.empty()) m_path.pop_back();
}

ObjectRef AssetFileReader::object(std::string_view reference) {
    error("an asset file cannot refer to the scene object \"" + std::string(reference) + "\"");
    return {};
}

Component* AssetFileReader::component(std::string_view reference) {
    error("an asset file cannot refer to the scene component \"" + std::string(reference) + "\"");
    return nullptr;
}

bool AssetFileReader::assetExists(int kind, const std::string& path) {
    return m_assets.exists(static_cast<AssetKind>(kind), path);
}

bool AssetFileReader::expectObject(const nlohmann::json& value, std::initializer_list<std::string_view> allowed) {
    if (!value.is_object()) {
        error("expected an object, found " + describeJson(value));
        return false;
    }
    // The loop goes on after a stray key, so one call reports them all. Keys that are missing are
    // not noticed here.
    bool ok = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (std::find(allowed.begin(), allowed.end(), it.key()) != allowed.end()) continue;
        std::string known;
        for (auto name : allowed) known += (known.empty() ? "\"" : ", \"") + std::string(name) + "\"";
        enter(it.key());
        error("unknown key \"" + it.key() + "\" (expected " + known + ")");
        leave();
        ok = false;
    }
    return ok;
}

bool AssetFileReader::expectKind(const nlohmann::json& document, std::string_view kind) {
    auto it = document.find("kind");
    // is_string has to come before get, which throws when the value is of another type.
    if (it == document.end() || !it->is_string() || it->get<std::string>() != kind) {
        enter("kind");
        error("expected \"" + std::string(kind) + "\", found " +
              (it == document.end() ? std::string("nothing") : describeJson(*it)));
        leave();
        return false;
    }
    return true;
}

std::string AssetFileReader::summary() const {
    if (m_errors.empty()) return "";
    std::string out = m_errors.front().text();
    if (m_errors.size() > 1) out += " (and " + std::to_string(m_errors.size() - 1) + " more)";
    return out;
}

namespace {
struct FolderCheck {
    std::string folder;
    std::string extension;
    AssetFolderCheck check;
};
// A function-local static is built on first use, so static initialisers in other source files can
// register checks whatever order they run in.
std::vector<FolderCheck>& folderChecks() {
    static std::vector<FolderCheck> checks;
    return checks;
}
}  // namespace

bool registerAssetFolderCheck(std::string folder, std::string extension, AssetFolderCheck check) {
    folderChecks().push_back({std::move(folder), std::move(extension), std::move(check)});
    return true;
}

std::vector<LoadError> checkAssetFolders(const fs::path& root, const AssetRegistry& assets, std::size_t* filesChecked) {
    std::vector<LoadError> errors;
    // Sorts a copy, so the registered list keeps its order. Registration order can change with
    // linking; the order of the reported errors should not.
    auto checks = folderChecks();
    std::sort(checks.begin(), checks.end(), [](const FolderCheck& a, const FolderCheck& b) {
        return a.folder != b.folder ? a.folder < b.folder : a.extension < b.extension;
    });
    for (const auto& check : checks) {
        const fs::path folder = root / check.folder;
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        std::vector<fs::path> files;
        for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == check.extension) files.push_back(it->path());
        // Directory iteration has no specified order, so sorting keeps the report stable between
        // runs.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            // Adds to the caller's count without resetting it. A file matched by two checks counts
            // twice.
            if (filesChecked) ++*filesChecked;
            auto found = check.check(file, assets);
            errors.insert(errors.end(), found.begin(), found.end());
        }
    }
    return errors;
}

}  // namespace engine
