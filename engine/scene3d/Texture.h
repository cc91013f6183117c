#pragma once
// A decoded image: RGBA, 8 bits a channel, rows stored bottom row first so
// that pixel (x, y) sits at texture coordinate (x / width, y / height) the
// way the renderer samples it. Textures are shared and never change after
// loading; materials swap which texture they point at instead.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Colour.h"

namespace engine {

class Texture {
public:
    Texture(std::string path, int width, int height, std::vector<std::uint8_t> rgba, bool placeholder = false);

    // Decodes a PNG; nullopt and a reason when the file is not a readable image.
    static std::optional<Texture> decodePng(const std::filesystem::path& file, std::string path, std::string& error);
    // The magenta and black checkerboard drawn wherever a texture is missing, so the gap is obvious on screen.
    static std::shared_ptr<Texture> makePlaceholder(std::string path);

    const std::string& path() const { return m_path; }  // asset path ("cars/police"), or the placeholder's
    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<std::uint8_t>& pixels() const { return m_pixels; }
    bool isPlaceholder() const { return m_placeholder; }
    // x from the left, y from the bottom.
    Colour pixel(int x, int y) const;

private:
    std::string m_path;
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels;
    bool m_placeholder;
};

}  // namespace engine
