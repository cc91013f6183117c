/*
 * Uploads textures to GL once and hands out their ids, keyed by the address of the source object.
 * Entries hold weak pointers, so the cache keeps no source alive: collect() deletes the copies
 * whose source is gone, and get() does the same when it meets a reused address. Each upload also
 * stamps its GL name with a running count, which tells a reused name from the texture that had it
 * before.
 */
#include "engine/render/GlTextureCache.h"

namespace engine::render {

namespace {
// GL work happens on the context's one thread.
std::uint64_t g_texturesMade = 0;
std::unordered_map<GLuint, std::uint64_t>& madeAt() {
    static std::unordered_map<GLuint, std::uint64_t> made;
    return made;
}
}  // namespace

std::uint64_t texturesMade() { return g_texturesMade; }
std::uint64_t textureMadeAt(GLuint texture) {
    const auto it = madeAt().find(texture);
    return it == madeAt().end() ? 0 : it->second;
}
// The count goes up before it is stored: the first texture is stamped 1, and 0 stays free for
// names never noted. A reused name overwrites its old stamp.
void noteTextureMade(GLuint texture) { madeAt()[texture] = ++g_texturesMade; }

GLuint uploadRgba(int width, int height, const void* pixels, bool repeat, bool mipmaps) {
    GLuint id = 0;
    glGenTextures(1, &id);
    noteTextureMade(id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Rows are read without padding whatever was set before: at an alignment of 8, a row of 3
    // pixels (12 bytes) would be taken as 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        // GL's default minifying filter expects mipmaps; a texture with a single level would be
        // incomplete under it.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return id;
}

GlTextureCache::GlTextureCache() {
    const unsigned char white[4] = {255, 255, 255, 255};
    m_white = uploadRgba(1, 1, white, true, false);
}

GlTextureCache::~GlTextureCache() {
    for (auto& [key, entry] : m_entries) glDeleteTextures(1, &entry.id);
    glDeleteTextures(1, &m_white);
}

GLuint GlTextureCache::get(const std::shared_ptr<const Texture>& texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return m_white;
    auto it = m_entries.find(texture.get());
    if (it != m_entries.end()) {
        if (!it->second.source.expired()) return it->second.id;
        // The address was reused by a new texture: the old copy is stale.
        glDeleteTextures(1, &it->second.id);
        m_entries.erase(it);
    }
    // The placeholder checkerboard stays crisp: it is there to be noticed.
    const bool crisp = texture->isPlaceholder();
    GLuint id = uploadRgba(texture->width(), texture->height(), texture->pixels().data(), true, !crisp);
    // uploadRgba leaves its texture bound on the active unit, so these calls reach the new one.
    if (crisp) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    }
    m_entries.emplace(texture.get(), Entry{texture, id});
    return id;
}

void GlTextureCache::collect() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::render
