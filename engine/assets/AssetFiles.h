#pragma once
// Reading our own JSON asset files: materials, animator state machines,
// animation clips and sprite sheets. They report problems the way scene
// files do (file, JSON pointer, what was expected), and leaf values go
// through the same field codecs, so "#ff8800" or "texture:cars/police"
// mean the same thing in every file of the game.
//
// Each asset folder registers a checker that `velmorra check` runs over
// every file of that folder under an asset root.

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/SceneLoader.h"
#include "engine/core/FieldCodecs.h"

namespace engine {

class AssetRegistry;

// A field reader over one asset file. Scene references ("@id") have no
// meaning in an asset file and are refused.
class AssetFileReader final : public FieldReader {
public:
    AssetFileReader(std::string file, const AssetRegistry& assets);

    // Parses the file; a parse error is recorded with its line and column.
    std::optional<nlohmann::json> parse(const std::filesystem::path& path);

    void error(const std::string& message) override;
    void enter(const std::string& token) override;
    void leave() override;
    ObjectRef object(std::string_view reference) override;
    Component* component(std::string_view reference) override;
    bool assetExists(int kind, const std::string& path) override;

    // `value` must be an object holding only the listed keys; unknown keys are errors.
    bool expectObject(const nlohmann::json& value, std::initializer_list<std::string_view> allowed);
    // The document's "kind" must be `kind`.
    bool expectKind(const nlohmann::json& document, std::string_view kind);

    // Reads `object[key]` through its field codec when present. A missing
    // key leaves `out` alone, unless `required`, which makes it an error.
    template <class T>
    bool read(const nlohmann::json& object, const char* key, T& out, bool required = false) {
        auto it = object.find(key);
        if (it == object.end()) {
            if (required) error(std::string("needs \"") + key + "\" (" + FieldCodec<T>::kind() + ")");
            return !required;
        }
        enter(key);
        const bool ok = FieldCodec<T>::read(*it, out, *this);
        leave();
        return ok;
    }

    const std::string& file() const { return m_file; }
    const std::vector<LoadError>& errors() const { return m_errors; }
    bool ok() const { return m_errors.empty(); }
    // One line for a run-time warning: the first error and how many followed.
    std::string summary() const;

private:
    std::string pointer() const;
    std::string m_file;
    const AssetRegistry& m_assets;
    std::vector<std::string> m_path;
    std::vector<LoadError> m_errors;
};

// Checks every file of one asset folder (e.g. "materials") under a root.
using AssetFolderCheck = std::function<std::vector<LoadError>(const std::filesystem::path& file,
                                                              const AssetRegistry& assets)>;
// Registers a checker for the files with `extension` under `folder`; returns true (for a static registrar).
bool registerAssetFolderCheck(std::string folder, std::string extension, AssetFolderCheck check);
// Runs every registered checker over the matching files under `root`, in path order.
// `filesChecked` (when given) is increased by the number of files looked at.
std::vector<LoadError> checkAssetFolders(const std::filesystem::path& root, const AssetRegistry& assets,
                                         std::size_t* filesChecked = nullptr);

}  // namespace engine
