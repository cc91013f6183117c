#pragma once
// A sprite is a rectangle of a texture: the whole PNG under assets/sprites/,
// or the part a sheet file beside it names (sprites/ui/lock.png with
// sprites/ui/lock.json holding {"kind": "sprite", "rect": [x, y, w, h]}).
// Rectangles are in pixels, measured from the bottom-left of the image.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene3d/Texture.h"

namespace engine {

class AssetRegistry;
struct LoadError;

class Sprite {
public:
    // A sheet file's contents; missing entries keep the whole image and a centred pivot.
    struct Sheet {
        std::optional<glm::vec4> rect;
        glm::vec2 pivot{0.5f, 0.5f};
        float pixelsPerUnit = 100.0f;
    };
    static std::optional<Sheet> readSheet(const std::filesystem::path& file, const std::string& displayName,
                                          const AssetRegistry& assets, std::vector<LoadError>& errors);

    Sprite(std::string path, std::shared_ptr<const Texture> texture, glm::vec4 rect, glm::vec2 pivot = {0.5f, 0.5f},
           float pixelsPerUnit = 100.0f);
    // The whole texture.
    static std::shared_ptr<Sprite> wholeTexture(std::string path, std::shared_ptr<const Texture> texture);

    const std::string& path() const { return m_path; }
    const std::shared_ptr<const Texture>& texture() const { return m_texture; }
    // x, y, width, height in pixels.
    const glm::vec4& rect() const { return m_rect; }
    glm::vec2 size() const { return {m_rect.z, m_rect.w}; }
    // The rectangle in texture coordinates: u0, v0, u1, v1.
    glm::vec4 uvRect() const;
    // Where the sprite's origin sits inside its rectangle, 0..1 on each axis.
    const glm::vec2& pivot() const { return m_pivot; }
    float pixelsPerUnit() const { return m_pixelsPerUnit; }
    bool isPlaceholder() const { return m_texture && m_texture->isPlaceholder(); }

private:
    std::string m_path;
    std::shared_ptr<const Texture> m_texture;
    glm::vec4 m_rect;
    glm::vec2 m_pivot;
    float m_pixelsPerUnit;
};

}  // namespace engine
