/*
 * Copies the bound framebuffer into memory, writes such a copy as a PNG, and counts its colours up
 * to a limit. Rows stay bottom first in memory and are turned over only on writing.
 */
#include "engine/render/Screenshot.h"

#include <algorithm>
#include <set>

#include <epoxy/gl.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine::render {

Pixels readPixels(glm::ivec2 size) {
    Pixels p;
    p.size = size;
    p.rgba.resize(std::size_t(size.x) * std::size_t(size.y) * 4);
    // Rows must be packed tightly to fit the buffer: under an alignment of 8, a width of 3 would
    // pad each 12-byte row to 16 and write past its end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
}

std::string writePng(const std::filesystem::path& file, const Pixels& pixels) {
    if (pixels.size.x <= 0 || pixels.size.y <= 0) return "the image is empty";
    // The error code keeps this from throwing; a folder that could not be made shows up as a
    // failed write below.
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    const std::size_t stride = std::size_t(pixels.size.x) * 4;
    std::vector<std::uint8_t> topFirst(pixels.rgba.size());
    // With a height of 3, output row 0 comes from stored row 2.
    for (int y = 0; y < pixels.size.y; ++y)
        std::copy_n(pixels.rgba.begin() + std::ptrdiff_t(std::size_t(pixels.size.y - 1 - y) * stride), stride,
                    topFirst.begin() + std::ptrdiff_t(std::size_t(y) * stride));
    if (!stbi_write_png(file.string().c_str(), pixels.size.x, pixels.size.y, 4, topFirst.data(), int(stride)))
        return "cannot write " + file.string();
    return "";
}

std::size_t distinctColours(const Pixels& pixels, std::size_t limit) {
    std::set<std::uint32_t> seen;
    // Stops as soon as the limit is reached, so a colourful image is not scanned to its end.
    for (std::size_t i = 0; i + 3 < pixels.rgba.size() && seen.size() < limit; i += 4)
        seen.insert(std::uint32_t(pixels.rgba[i]) << 16 | std::uint32_t(pixels.rgba[i + 1]) << 8 | pixels.rgba[i + 2]);
    return seen.size();
}

}  // namespace engine::render
