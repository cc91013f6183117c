/*
 * Turns an asset kind and a path without extension into a file on disk. Each lookup ends in
 * findIn, which goes through the roots in order and, within a root, through the extensions in
 * order, so a file in an earlier root hides one of the same name in a later root. The tables by
 * kind supply the folder and the extensions; scenes have no kind and pass theirs directly.
 */
#include "engine/assets/AssetRegistry.h"

#include <cstdlib>

#include "engine/core/FieldCodecs.h"

namespace engine {

namespace fs = std::filesystem;

const char* assetKindPrefix(AssetKind kind) {
    switch (kind) {
        case AssetKind::Sprite: return "sprite";
        case AssetKind::Texture: return "texture";
        case AssetKind::Material: return "material";
        case AssetKind::AudioClip: return "audio";
        case AssetKind::AnimationClip: return "clip";
        case AssetKind::AnimatorController: return "animator";
        case AssetKind::Template: return "template";
        case AssetKind::Font: return "font";
        case AssetKind::Data: return "data";
        case AssetKind::Model: return "model";
    }
    return "?";
}

// An installed game keeps its assets in the data folder of its prefix:
// PREFIX/bin/velmorra finds PREFIX/share/velmorra/assets. Empty when the
// running executable is not laid out that way (a build folder).
fs::path AssetRegistry::installedRoot() {
    std::error_code ec;
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec || executable.empty()) return {};
    // /usr/bin/velmorra gives /usr after the two parent_path() calls, and so
    // /usr/share/velmorra/assets.
    const fs::path root = executable.parent_path().parent_path() / "share" / "velmorra" / "assets";
    return fs::is_directory(root / "scenes", ec) ? root : fs::path();
}

fs::path AssetRegistry::defaultRoot() {
    // An empty variable counts as unset. A folder named here is not tested, so a wrong one makes
    // lookups fail instead of falling back to the next choice.
    if (const char* env = std::getenv("VELMORRA_ASSETS"); env && *env) return fs::path(env);
    if (fs::path installed = installedRoot(); !installed.empty()) return installed;
    return fs::path(VELMORRA_SOURCE_ASSETS);
}

AssetRegistry::AssetRegistry() : m_roots{defaultRoot()} {}

void AssetRegistry::addRootFront(fs::path root) { m_roots.insert(m_roots.begin(), std::move(root)); }

const char* AssetRegistry::folderOf(AssetKind kind) {
    switch (kind) {
        case AssetKind::Sprite: return "sprites";
        case AssetKind::Texture: return "textures";
        case AssetKind::Material: return "materials";
        case AssetKind::AudioClip: return "audio";
        case AssetKind::AnimationClip: return "animation";
        case AssetKind::AnimatorController: return "animators";
        case AssetKind::Template: return "templates";
        case AssetKind::Font: return "fonts";
        case AssetKind::Data: return "data";
        case AssetKind::Model: return "models";
    }
    return "";
}

// The order is the order of search: a .wav is taken before an .ogg of the same name in the same
// root.
std::vector<const char*> AssetRegistry::extensionsOf(AssetKind kind) {
    switch (kind) {
        case AssetKind::Sprite:
        case AssetKind::Texture: return {".png"};
        case AssetKind::AudioClip: return {".wav", ".ogg"};
        case AssetKind::Font: return {".ttf"};
        case AssetKind::Model: return {".glb"};
        default: return {".json"};
    }
}

std::optional<fs::path> AssetRegistry::findIn(std::string_view folder, std::string_view relative,
                                              const std::vector<const char*>& extensions) const {
    // A malformed path gives the same nullopt as a missing file, so a caller that wants to tell
    // them apart validates first, as buildInstance in SceneLoader.cpp does.
    if (!codecs::validAssetPath(std::string(relative))) return std::nullopt;
    for (const auto& root : m_roots) {
        for (const char* ext : extensions) {
            // The extension is added as text: replace_extension() would cut off what follows a dot
            // in the name.
            fs::path candidate = root / folder / (std::string(relative) + ext);
            // With an error code, a folder that cannot be read counts as not holding the file, and
            // the search goes on instead of throwing.
            std::error_code ec;
            if (fs::is_regular_file(candidate, ec)) return candidate;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> AssetRegistry::sceneFile(std::string_view name) const {
    return findIn("scenes", name, {".json"});
}

std::optional<fs::path> AssetRegistry::sceneFragment(std::string_view path) const {
    return findIn("scenes", path, {".json"});
}

std::optional<fs::path> AssetRegistry::resolve(AssetKind kind, std::string_view path) const {
    return findIn(folderOf(kind), path, extensionsOf(kind));
}

}  // namespace engine
