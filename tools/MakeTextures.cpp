// Makes the game's plain textures: the police car's two liveries and the
// checkpoint marker's glow. Drawn from a few rectangles and gradients, so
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
