#pragma once
// Builds objects from scene, fragment and template files through the
// registration blocks. docs/scene-format.md describes the format. Loading
// never half-succeeds: a file with any error builds nothing and every error
// is reported with the file, the JSON pointer and what was expected.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class AssetRegistry;
class Component;
class Object;
class World;

struct LoadError {
    std::string file;
    std::string pointer;  // JSON pointer into the file, "" for the whole file
    std::string message;
    std::string text() const;  // "file: /objects/0/name: expected a string, found 3"
};

// A check of a component that needs its whole scene built first (a model and
// the animator above it that names its clips). Only `velmorra check` runs
// these; each problem becomes an error at the component's place in its file.
using ComponentCheck = std::function<void(Component& component, const AssetRegistry& assets,
                                          std::vector<std::string>& problems)>;
// Registers a check for components of `typeName` (and types derived from it); true, for a static registrar.
bool registerComponentCheck(std::string typeName, ComponentCheck check);

// One reference token of a JSON pointer (RFC 6901): "~" becomes "~0" and "/" becomes "~1".
std::string jsonPointerToken(std::string_view token);

// A scene built into detached objects, waiting to replace the loaded one.
struct SceneBuild {
    std::string sceneName;
    std::vector<Object*> roots;
    std::vector<LoadError> errors;
    bool ok() const { return errors.empty(); }
};

// A parsed file: its JSON and where it came from.
struct ParsedFile {
    std::filesystem::path path;
    nlohmann::json document;
};

class SceneLoader {
public:
    // Limits on one build (a scene with all its fragments and template
    // instances, or one template); docs/scene-format.md gives them to authors.
    // Objects may nest this deep, counting through includes and templates.
    static constexpr int kMaxObjectDepth = 64;
    // A build makes at most this many objects...
    static constexpr std::size_t kMaxObjects = 100000;
    // ...and expands at most this many includes and template instances, so a
    // small file that includes another twice, and so on, cannot multiply.
    static constexpr std::size_t kMaxExpansions = 10000;

    SceneLoader(World& world, const AssetRegistry& assets);
    ~SceneLoader();

    // Reads and parses a file; on failure an error with the line and column.
    static std::optional<ParsedFile> readFile(const std::filesystem::path& path, std::vector<LoadError>& errors);
    // The same for text already in memory; `path` only names it in errors.
    static std::optional<ParsedFile> parseText(const std::string& text, const std::filesystem::path& path,
                                               std::vector<LoadError>& errors);

    // Finds, parses and builds a scene by name in one go (parseScene and buildScene with less memory).
    void loadScene(const std::string& name, SceneBuild& build);
    // Finds and parses a scene by name (first half of a load).
    std::optional<ParsedFile> parseScene(const std::string& name, std::vector<LoadError>& errors);
    // Builds a parsed scene into detached objects (second half). On error nothing is left behind.
    // `includedFragments` collects the fragment files the scene pulls in.
    void buildScene(const ParsedFile& scene, SceneBuild& build, std::vector<std::string>* includedFragments = nullptr);
    // The same for a parsed scene handed over: its objects' JSON is freed as they are built
    // (loading a large scene, where freeing the whole document at the end cost as much as parsing it).
    void buildScene(ParsedFile&& scene, SceneBuild& build, std::vector<std::string>* includedFragments = nullptr);
    // Builds an instance of templates/PATH.json, detached; null (and errors) on failure.
    Object* instantiateTemplate(const std::string& path, std::vector<LoadError>& errors);

    // Validates one file as a scene, a template or a data asset without running anything;
    // fragments are checked through the scenes that include them.
    std::vector<LoadError> check(const std::filesystem::path& file, std::vector<std::string>* includedFragments);
    // Validates a fragment on its own, as if a scene held nothing but it: for the
    // fragments no scene includes, whose errors would otherwise go unseen.
    std::vector<LoadError> checkFragment(const std::filesystem::path& file);

    // Validates a parsed data asset ({"kind": "data", "type": ..., "value": ...}) against its registered type.
    void checkData(const std::filesystem::path& file, const nlohmann::json& document, std::vector<LoadError>& errors);

private:
    class Build;
    std::optional<std::filesystem::path> scenePath(const std::string& name, std::vector<LoadError>& errors) const;
    void buildScene(const ParsedFile& scene, SceneBuild& build, std::vector<std::string>* includedFragments,
                    bool consume);
    const nlohmann::json* cached(const std::filesystem::path& path, std::vector<LoadError>& errors);
    World& m_world;
    const AssetRegistry& m_assets;
    bool m_checking = false;  // inside check(): the component checks run too
    std::map<std::filesystem::path, nlohmann::json> m_fileCache;
};

}  // namespace engine
