#pragma once
// GL copies of the engine's textures. Textures never change after loading
// (materials swap which one they point at), so one upload per texture is
// enough; an entry goes when its texture has been released by every owner.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include <epoxy/gl.h>

#include "engine/scene3d/Texture.h"

namespace engine::render {

class GlTextureCache {
public:
    GlTextureCache();
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    // The GL texture of `texture`, uploaded on first use; the white texture for null.
    GLuint get(const std::shared_ptr<const Texture>& texture);
    GLuint white() const { return m_white; }
    // Drops the copies of textures nobody holds any more.
    void collect();
    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        std::weak_ptr<const Texture> source;
        GLuint id = 0;
    };
    std::unordered_map<const Texture*, Entry> m_entries;
    GLuint m_white = 0;
};

// How many textures have been made for drawing so far (sprites, labels), and when (in that
// count) the texture of a name was last made: whoever keeps a picture made of textures must
// draw again what uses a name made since, as a freed name may come back with other pixels.
std::uint64_t texturesMade();
std::uint64_t textureMadeAt(GLuint texture);  // 0: never made through here
void noteTextureMade(GLuint texture);

// Uploads RGBA pixels (bottom row first) as a linear-filtered, edge-clamped texture.
GLuint uploadRgba(int width, int height, const void* pixels, bool repeat, bool mipmaps);

}  // namespace engine::render
