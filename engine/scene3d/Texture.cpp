/*
 * Turns PNG files into RGBA pixel buffers stored bottom row first, and reads single pixels back as
 * colours. A decode runs from the file's bytes through stb_image to a flipped copy that the
 * returned Texture owns. Each failure gives nullopt and a phrase without a subject, such as "is
 * empty", so the caller has to name the file. The placeholder is built in memory and passes
 * through the same constructor with its flag set.
 */
#include "engine/scene3d/Texture.h"

#include <algorithm>
#include <cstring>

// The one place the PNG decoder is compiled; we only ever read PNGs.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <fstream>
#include <iterator>

namespace engine {

Texture::Texture(std::string path, int width, int height, std::vector<std::uint8_t> rgba, bool placeholder)
    : m_path(std::move(path)), m_width(width), m_height(height), m_pixels(std::move(rgba)), m_placeholder(placeholder) {}

std::optional<Texture> Texture::decodePng(const std::filesystem::path& file, std::string path, std::string& error) {
    // Read the bytes ourselves so stb never opens files (and a path with odd characters cannot surprise it).
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return std::nullopt;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Exactly 64 MiB still passes. The limit also keeps the size within the int that stb takes
    // below.
    if (bytes.empty() || bytes.size() > (64u << 20)) {
        error = bytes.empty() ? "is empty" : "is larger than 64 MiB";
        return std::nullopt;
    }
    int w = 0, h = 0, channels = 0;
    // STBI_rgb_alpha makes stb return four channels whatever the file holds, so rows are always w
    // * 4 bytes; `channels` only receives the file's own count.
    unsigned char* data =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, STBI_rgb_alpha);
    if (!data) {
        const char* reason = stbi_failure_reason();
        error = std::string("is not a readable PNG (") + (reason ? reason : "unknown reason") + ")";
        return std::nullopt;
    }
    // stb hands rows top first; flip so row 0 is the bottom of the picture.
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(h));
    // With h = 3, source row 0 lands in row 2, row 1 stays and row 2 lands in row 0.
    for (int row = 0; row < h; ++row)
        std::memcpy(pixels.data() + static_cast<std::size_t>(h - 1 - row) * rowBytes,
                    data + static_cast<std::size_t>(row) * rowBytes, rowBytes);
    // The buffer belongs to stb, so it is released only once every row has been copied.
    stbi_image_free(data);
    return Texture(std::move(path), w, h, std::move(pixels));
}

std::shared_ptr<Texture> Texture::makePlaceholder(std::string path) {
    constexpr int kSize = 8;
    std::vector<std::uint8_t> pixels(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Squares are two pixels wide: (0,0) sums to 0 and is magenta, (2,0) sums to 1 and is
            // black, (2,2) sums to 2 and is magenta again.
            const bool magenta = ((x / 2) + (y / 2)) % 2 == 0;
            std::uint8_t* p = &pixels[static_cast<std::size_t>((y * kSize + x) * 4)];
            p[0] = magenta ? 255 : 0;
            p[1] = 0;
            p[2] = magenta ? 255 : 0;
            p[3] = 255;
        }
    }
    return std::make_shared<Texture>(std::move(path), kSize, kSize, std::move(pixels), true);
}

Colour Texture::pixel(int x, int y) const {
    // Must come before the indexing: x equal to the width would otherwise land on the first pixel
    // of the next row up.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return Colour::clear();
    const std::uint8_t* p = &m_pixels[static_cast<std::size_t>((y * m_width + x) * 4)];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

}  // namespace engine
