/*
 * Holds a surface's colours, shading and textures, and reads them from JSON material files.
 * Textures sit in a fixed set of named slots, and every access by name goes through slotIndex().
 * The setters raise a version number, so a change can be noticed by comparing versions. Reading
 * yields a plain File rather than a Material, which lets the folder check at the end validate
 * files through the same code.
 */
#include "engine/scene3d/Material.h"

#include "engine/assets/AssetRegistry.h"
#include "engine/core/Log.h"
#include "engine/assets/AssetFiles.h"

namespace engine {

const std::vector<std::pair<std::string, MaterialShading>>& EnumNames<MaterialShading>::values() {
    static const std::vector<std::pair<std::string, MaterialShading>> names = {
        {"lit", MaterialShading::Lit}, {"unlit", MaterialShading::Unlit}, {"additive", MaterialShading::Additive}};
    return names;
}

// A name's position here is its index in m_textures, so the order of the two must agree.
const std::array<std::string_view, 3>& Material::slotNames() {
    static const std::array<std::string_view, 3> names = {kMainTex, kEmissionMap, kBumpMap};
    return names;
}

std::size_t Material::slotIndex(std::string_view slot) {
    const auto& names = slotNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == slot) return i;
    // One past the last index stands for an unknown slot: _BumpMap gives 2, a misspelt name gives
    // 3. Callers must test the range before indexing.
    return names.size();
}

bool Material::isSlot(std::string_view slot) { return slotIndex(slot) < slotNames().size(); }

Material::Material(std::string path, bool placeholder) : m_path(std::move(path)), m_placeholder(placeholder) {
    // A missing material shows up magenta rather than as an invisible or white object.
    if (placeholder) m_colour = {1.0f, 0.0f, 1.0f, 1.0f};
}

void Material::setColour(const Colour& colour) {
    m_colour = colour;
    // Raised on every call, even when the colour is the same as before.
    ++m_version;
}

void Material::setEmission(const Colour& colour) {
    m_emission = colour;
    ++m_version;
}

void Material::setShading(MaterialShading shading) {
    m_shading = shading;
    ++m_version;
}

std::shared_ptr<const Texture> Material::texture(std::string_view slot) const {
    const auto i = slotIndex(slot);
    // Null means either an empty slot or an unknown name; isSlot() tells them apart.
    return i < m_textures.size() ? m_textures[i] : nullptr;
}

bool Material::setTexture(std::string_view slot, std::shared_ptr<const Texture> texture) {
    const auto i = slotIndex(slot);
    if (i >= m_textures.size()) {
        Log::warning("material \"" + m_path + "\" has no texture slot \"" + std::string(slot) +
                     "\" (slots: _MainTex, _EmissionMap, _BumpMap)");
        return false;
    }
    // A null texture is accepted and empties the slot.
    m_textures[i] = std::move(texture);
    ++m_version;
    return true;
}

std::shared_ptr<Material> Material::clone() const {
    // Copies the path and placeholder flag too, and shares the textures rather than duplicating
    // them. The version restarts at 1, so it can't be compared with the source's.
    auto copy = std::make_shared<Material>(*this);
    copy->m_version = 1;
    return copy;
}

std::optional<Material::File> Material::readFile(const std::filesystem::path& file, const std::string& displayName,
                                                 const AssetRegistry& assets, std::vector<LoadError>& errors) {
    AssetFileReader reader(displayName, assets);
    File out;
    if (auto doc = reader.parse(file)) {
        if (reader.expectObject(*doc, {"kind", "colour", "emission", "shading", "textures", "comment"}) &&
            reader.expectKind(*doc, "material")) {
            reader.read(*doc, "colour", out.colour);
            reader.read(*doc, "emission", out.emission);
            reader.read(*doc, "shading", out.shading);
            if (auto it = doc->find("textures"); it != doc->end()) {
                reader.enter("textures");
                if (!it->is_object()) {
                    reader.error("expected an object of slot names to \"texture:path\", found " + describeJson(*it));
                } else {
                    for (auto slot = it->begin(); slot != it->end(); ++slot) {
                        // An unknown slot is reported and skipped, so one pass over the file lists
                        // the mistakes in the remaining slots as well. Each enter() needs its
                        // leave() before the continue, or later errors would be reported under the
                        // wrong key.
                        if (!isSlot(slot.key())) {
                            reader.enter(slot.key());
                            reader.error("unknown texture slot \"" + slot.key() +
                                         "\" (expected \"_MainTex\", \"_EmissionMap\" or \"_BumpMap\")");
                            reader.leave();
                            continue;
                        }
                        TextureAsset texture;
                        if (reader.read(*it, slot.key().c_str(), texture) && !texture.empty())
                            out.textures.emplace_back(slot.key(), texture.path);
                    }
                }
                reader.leave();
            }
        }
    }
    // Appended, so errors the caller already gathered stay in the list.
    errors.insert(errors.end(), reader.errors().begin(), reader.errors().end());
    // One bad field drops the whole file, including the values that were read well.
    if (!reader.ok()) return std::nullopt;
    return out;
}

namespace {
// The initialiser runs for its side effect, registering the check during static initialisation.
// The check keeps only the errors and discards the File.
const bool g_checkRegistered = registerAssetFolderCheck(
    "materials", ".json", [](const std::filesystem::path& file, const AssetRegistry& assets) {
        std::vector<LoadError> errors;
        Material::readFile(file, file.string(), assets, errors);
        return errors;
    });
}  // namespace

}  // namespace engine
