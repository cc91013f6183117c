/*
 * Describes a sprite as a pixel rectangle of a shared texture, and reads the optional JSON sheet
 * that sets its rectangle, pivot and scale. readSheet() serves two callers: the loading of a
 * sprite, and a check registered for the sprites folder that gathers the errors of its sheets. It
 * knows nothing of the image's size, so whoever has the texture must check that the rectangle
 * fits.
 */
#include "engine/scene3d/Sprite.h"

namespace engine {

Sprite::Sprite(std::string path, std::shared_ptr<const Texture> texture, glm::vec4 rect, glm::vec2 pivot,
               float pixelsPerUnit)
    : m_path(std::move(path)), m_texture(std::move(texture)), m_rect(rect), m_pivot(pivot), m_pixelsPerUnit(pixelsPerUnit) {}

std::shared_ptr<Sprite> Sprite::wholeTexture(std::string path, std::shared_ptr<const Texture> texture) {
    // Measured before the return statement moves the texture pointer away.
    const glm::vec4 rect(0.0f, 0.0f, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    return std::make_shared<Sprite>(std::move(path), std::move(texture), rect);
}

glm::vec4 Sprite::uvRect() const {
    // Covers the whole image when there is no size to divide by.
    if (!m_texture || m_texture->width() == 0 || m_texture->height() == 0) return {0, 0, 1, 1};
    const float w = static_cast<float>(m_texture->width());
    const float h = static_cast<float>(m_texture->height());
    // The last two values are the far edges, not a size: the rectangle (32, 0, 16, 16) in a 64 ×
    // 32 image gives (0.5, 0, 0.75, 0.5).
    return {m_rect.x / w, m_rect.y / h, (m_rect.x + m_rect.z) / w, (m_rect.y + m_rect.w) / h};
}

}  // namespace engine

#include "engine/assets/AssetFiles.h"

namespace engine {

std::optional<Sprite::Sheet> Sprite::readSheet(const std::filesystem::path& file, const std::string& displayName,
                                               const AssetRegistry& assets, std::vector<LoadError>& errors) {
    AssetFileReader reader(displayName, assets);
    Sheet sheet;
    if (auto doc = reader.parse(file)) {
        if (reader.expectObject(*doc, {"kind", "rect", "pivot", "pixelsPerUnit", "comment"}) &&
            reader.expectKind(*doc, "sprite")) {
            glm::vec4 rect(0.0f);
            // The rectangle is optional; while sheet.rect stays unset, the sprite uses the whole
            // image.
            if (doc->contains("rect") && reader.read(*doc, "rect", rect)) {
                if (rect.x < 0 || rect.y < 0 || rect.z <= 0 || rect.w <= 0) {
                    reader.enter("rect");
                    reader.error("expected a rectangle [x, y, width, height] with x, y >= 0 and a positive size");
                    reader.leave();
                } else {
                    sheet.rect = rect;
                }
            }
            reader.read(*doc, "pivot", sheet.pivot);
            if (reader.read(*doc, "pixelsPerUnit", sheet.pixelsPerUnit) && sheet.pixelsPerUnit <= 0) {
                reader.enter("pixelsPerUnit");
                reader.error("expected a positive number");
                reader.leave();
            }
        }
    }
    // Errors are added to what the caller already has. Any one of them discards the entire sheet,
    // including the fields that were read correctly.
    errors.insert(errors.end(), reader.errors().begin(), reader.errors().end());
    if (!reader.ok()) return std::nullopt;
    return sheet;
}

namespace {
const bool g_checkRegistered = registerAssetFolderCheck(
    "sprites", ".json", [](const std::filesystem::path& file, const AssetRegistry& assets) {
        std::vector<LoadError> errors;
        // Only the errors matter here; the sheet itself is dropped.
        Sprite::readSheet(file, file.string(), assets, errors);
        // A sheet describes the PNG beside it; without one it describes nothing.
        std::filesystem::path png = file;
        png.replace_extension(".png");
        std::error_code ec;
        if (!std::filesystem::is_regular_file(png, ec))
            errors.push_back(LoadError{file.string(), "", "no sprite image " + png.filename().string() + " beside it"});
        return errors;
    });
}  // namespace

}  // namespace engine
