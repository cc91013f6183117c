#pragma once
// Screenshots: the pixels of the bound framebuffer as a PNG file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine::render {

struct Pixels {
    glm::ivec2 size{0};
    std::vector<std::uint8_t> rgba;  // bottom row first, as GL reads them
    glm::u8vec4 at(int x, int y) const {  // x from the left, y from the bottom
        const std::size_t i = (std::size_t(y) * std::size_t(size.x) + std::size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

// Reads the bound framebuffer's colour (alpha forced opaque).
Pixels readPixels(glm::ivec2 size);
// Writes a PNG (top row first, as image files go); "" on success, else the reason.
std::string writePng(const std::filesystem::path& file, const Pixels& pixels);
// How many distinct colours an image has, up to `limit` (a blank screen has one).
std::size_t distinctColours(const Pixels& pixels, std::size_t limit = 64);

}  // namespace engine::render
