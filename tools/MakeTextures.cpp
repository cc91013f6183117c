// Makes the game's plain textures: the police car's two liveries, the
// checkpoint marker's glow and the game's icon. Drawn from a few rectangles and gradients, so
// they are tiny and the same every run.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

namespace fs = std::filesystem;

struct Rgba {
    std::uint8_t r, g, b, a;
};

struct Image {
    int width;
    int height;
    std::vector<Rgba> pixels;  // top row first, as PNG stores them
    Image(int w, int h, Rgba fill) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), fill) {}
    void rect(int x0, int y0, int x1, int y1, Rgba c) {
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) pixels[static_cast<std::size_t>(y * width + x)] = c;
    }
};

// White body, a blue band with a checked edge along the doors, a dark sill.
Image policeLivery() {
    Image img(128, 64, {240, 242, 245, 255});
    img.rect(0, 26, 128, 40, {22, 58, 160, 255});
    for (int x = 0; x < 128; x += 8) {
        img.rect(x, 22, x + 4, 26, {22, 58, 160, 255});
        img.rect(x + 4, 40, x + 8, 44, {22, 58, 160, 255});
    }
    img.rect(0, 56, 128, 64, {40, 40, 46, 255});
    return img;
}

// The same car off duty: dark blue all over with a thin grey line.
Image offDutyLivery() {
    Image img(128, 64, {28, 36, 64, 255});
    img.rect(0, 31, 128, 33, {150, 154, 160, 255});
    img.rect(0, 56, 128, 64, {40, 40, 46, 255});
    return img;
}

// A soft round glow, brightest in the middle, for the checkpoint column.
Image markerGlow() {
    Image img(64, 64, {255, 220, 90, 0});
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const double dx = (x + 0.5 - 32.0) / 32.0, dy = (y + 0.5 - 32.0) / 32.0;
            const double d = std::min(1.0, std::sqrt(dx * dx + dy * dy));
            const double a = (1.0 - d) * (1.0 - d);
            img.pixels[static_cast<std::size_t>(y * 64 + x)].a = static_cast<std::uint8_t>(std::lround(a * 255.0));
        }
    }
    return img;
}

// The game's icon for desktops and launchers: a gold police star on a deep
// blue rounded square, with a warm ring for the family half of her day.
Image gameIcon() {
    const int size = 256;
    Image img(size, size, {0, 0, 0, 0});
    const float c = (size - 1) / 2.0f;
    const float corner = 48.0f;
    constexpr float kPi = 3.14159265f;
    // The five-pointed star's corners, alternating outer and inner radius.
    std::vector<std::pair<float, float>> star;
    for (int i = 0; i < 10; ++i) {
        const float r = i % 2 == 0 ? 92.0f : 38.0f;
        const float a = -kPi / 2 + static_cast<float>(i) * kPi / 5;
        star.emplace_back(c + r * std::cos(a), c + r * std::sin(a));
    }
    auto insideStar = [&](float x, float y) {
        bool inside = false;
        for (std::size_t i = 0, j = star.size() - 1; i < star.size(); j = i++) {
            const auto [xi, yi] = star[i];
            const auto [xj, yj] = star[j];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside;
    };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            // Rounded square: outside the corner circles is transparent.
            const float qx = std::max(std::abs(fx - c) - (c - corner), 0.0f);
            const float qy = std::max(std::abs(fy - c) - (c - corner), 0.0f);
            if (qx * qx + qy * qy > corner * corner) continue;
            Rgba colour{24, 52, 110, 255};
            const float d = std::hypot(fx - c, fy - c);
            if (d > 104.0f && d < 116.0f) colour = {236, 112, 86, 255};
            if (insideStar(fx, fy)) colour = {246, 196, 64, 255};
            img.pixels[static_cast<std::size_t>(y * size + x)] = colour;
        }
    }
    return img;
}

struct Texture {
    const char* path;  // under the output folder, without ".png"
    std::function<Image()> make;
};

}  // namespace

int main(int argc, char** argv) {
#ifdef VELMORRA_SOURCE_TEXTURES
    fs::path outDir = VELMORRA_SOURCE_TEXTURES;
#else
    fs::path outDir = "assets/textures";
#endif
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::fprintf(stderr, "usage: velmorra_make_textures [OUTPUT_DIR]\n");
        return argc > 2 ? 2 : 0;
    }
    if (argc == 2) outDir = argv[1];

    const Texture textures[] = {
        {"cars/police_livery", policeLivery},
        {"cars/offduty_livery", offDutyLivery},
        {"markers/glow", markerGlow},
        {"icons/velmorra", gameIcon},
    };
    int failures = 0;
    for (const auto& t : textures) {
        const Image img = t.make();
        const fs::path file = outDir / (std::string(t.path) + ".png");
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        if (stbi_write_png(file.string().c_str(), img.width, img.height, 4, img.pixels.data(), img.width * 4)) {
            std::printf("%s (%dx%d)\n", file.string().c_str(), img.width, img.height);
        } else {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
