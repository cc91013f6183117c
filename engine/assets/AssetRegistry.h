#pragma once
// Where asset files are found. Asset roots are searched in order (fixture or
// mod folders first, the shipped assets/ last); each kind of asset lives in
// its own folder of a root, and a path never leaves that folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"

namespace engine {

class AssetRegistry {
public:
    // The shipped assets: $VELMORRA_ASSETS when set, else those of an installed
    // game (PREFIX/share/velmorra/assets beside PREFIX/bin), else the source tree's assets/.
    AssetRegistry();
    explicit AssetRegistry(std::vector<std::filesystem::path> roots) : m_roots(std::move(roots)) {}

    const std::vector<std::filesystem::path>& roots() const { return m_roots; }
    void addRootFront(std::filesystem::path root);
    static std::filesystem::path defaultRoot();
    // PREFIX/share/velmorra/assets when the running executable is PREFIX/bin/velmorra; empty otherwise.
    static std::filesystem::path installedRoot();

    // assets/scenes/NAME.json for a plain scene name.
    std::optional<std::filesystem::path> sceneFile(std::string_view name) const;
    // assets/scenes/PATH.json for an include of a scene (PATH: names separated by '/').
    std::optional<std::filesystem::path> sceneFragment(std::string_view path) const;
    std::optional<std::filesystem::path> resolve(AssetKind kind, std::string_view path) const;
    bool exists(AssetKind kind, std::string_view path) const { return resolve(kind, path).has_value(); }

    static const char* folderOf(AssetKind kind);
    static std::vector<const char*> extensionsOf(AssetKind kind);

private:
    std::optional<std::filesystem::path> findIn(std::string_view folder, std::string_view relative,
                                                const std::vector<const char*>& extensions) const;
    std::vector<std::filesystem::path> m_roots;
};

}  // namespace engine
