#pragma once
// A reference to an asset by kind and path, written "sprite:ui/lock" in scene
// files. The path is relative to the kind's folder under assets/ and never
// leaves it (the loader refuses "..", absolute paths and odd characters).

#include <string>
#include <string_view>

namespace engine {

enum class AssetKind { Sprite, Texture, Material, AudioClip, AnimationClip, AnimatorController, Template, Font, Data, Model };

// "sprite", "texture", ...: the prefix written in scene files.
const char* assetKindPrefix(AssetKind kind);

template <AssetKind K>
struct Asset {
    static constexpr AssetKind kind = K;
    std::string path;  // empty: no asset
    bool empty() const { return path.empty(); }
    explicit operator bool() const { return !path.empty(); }
    bool operator==(const Asset&) const = default;
};

using SpriteAsset = Asset<AssetKind::Sprite>;
using TextureAsset = Asset<AssetKind::Texture>;
using MaterialAsset = Asset<AssetKind::Material>;
using AudioClipAsset = Asset<AssetKind::AudioClip>;
using AnimationClipAsset = Asset<AssetKind::AnimationClip>;
using AnimatorControllerAsset = Asset<AssetKind::AnimatorController>;
using TemplateAsset = Asset<AssetKind::Template>;
using FontAsset = Asset<AssetKind::Font>;
using ModelAsset = Asset<AssetKind::Model>;

}  // namespace engine
