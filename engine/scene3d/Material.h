#pragma once
// A material: a colour, an emission colour, a shading model and named
// texture slots. Materials loaded from assets/materials/ are shared: every
// renderer naming "material:cars/police_body" holds the same Material, so
// swapping its "_MainTex" repaints all of them at once (the police car's
// livery changes this way between the two modes).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Colour.h"
#include "engine/core/Reflection.h"
#include "engine/scene3d/Texture.h"

namespace engine {

class AssetRegistry;
struct LoadError;

enum class MaterialShading { Lit, Unlit, Additive };

template <>
struct EnumNames<MaterialShading> {
    static const std::vector<std::pair<std::string, MaterialShading>>& values();
};

class Material {
public:
    static constexpr std::string_view kMainTex = "_MainTex";
    static constexpr std::string_view kEmissionMap = "_EmissionMap";
    static constexpr std::string_view kBumpMap = "_BumpMap";
    // The slots a material has; other names are refused.
    static const std::array<std::string_view, 3>& slotNames();
    static bool isSlot(std::string_view slot);

    explicit Material(std::string path = "", bool placeholder = false);

    // Reads a material file; on errors returns nullopt and fills `reader`'s
    // errors. Texture references are resolved by the caller (see Scene3DSystem).
    struct File {
        Colour colour = Colour::white();
        Colour emission = Colour::black();
        MaterialShading shading = MaterialShading::Lit;
        std::vector<std::pair<std::string, std::string>> textures;  // slot, texture asset path
    };
    static std::optional<File> readFile(const std::filesystem::path& file, const std::string& displayName,
                                        const AssetRegistry& assets, std::vector<LoadError>& errors);

    const std::string& path() const { return m_path; }
    bool isPlaceholder() const { return m_placeholder; }

    const Colour& colour() const { return m_colour; }
    void setColour(const Colour& colour);
    const Colour& emission() const { return m_emission; }
    void setEmission(const Colour& colour);
    MaterialShading shading() const { return m_shading; }
    void setShading(MaterialShading shading);

    // The texture in a slot, or null when the slot is empty.
    std::shared_ptr<const Texture> texture(std::string_view slot) const;
    // Sets a slot; false (with a warning) for a name that is not a slot.
    bool setTexture(std::string_view slot, std::shared_ptr<const Texture> texture);

    // Rises on every change, so a renderer knows when to re-upload.
    std::uint64_t version() const { return m_version; }
    // An independent copy (one renderer's private material).
    std::shared_ptr<Material> clone() const;

private:
    static std::size_t slotIndex(std::string_view slot);
    std::string m_path;
    bool m_placeholder;
    Colour m_colour = Colour::white();
    Colour m_emission = Colour::black();
    MaterialShading m_shading = MaterialShading::Lit;
    std::array<std::shared_ptr<const Texture>, 3> m_textures;
    std::uint64_t m_version = 1;
};

}  // namespace engine
