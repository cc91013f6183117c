#pragma once
// GL copies of the engine's textures. Textures never change after loading
// (materials swap which one they point at), so one upload per texture is
// enough; an entry goes when its texture has been released by every owner.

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

// Uploads RGBA pixels (bottom row first) as a linear-filtered, edge-clamped texture.
GLuint uploadRgba(int width, int height, const void* pixels, bool repeat, bool mipmaps);

}  // namespace engine::render
