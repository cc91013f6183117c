/*
 * Turns strings into cached GL textures through SDL_ttf. A request first looks for a finished
 * label; on a miss it takes an open font from a second cache, renders the text, uploads it and
 * stores the result. A frame counter dates each label whenever it is asked for, and endFrame drops
 * the stale ones before advancing that counter, so it belongs after the frame's drawing. Creating
 * and dropping labels calls GL, so a context must be current for both and for destruction.
 */
#include "engine/render/TextRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/core/Log.h"
#include "engine/render/GlTextureCache.h"

namespace engine::render {

namespace fs = std::filesystem;

std::optional<fs::path> TextRenderer::findDefaultFont() {
    // Passed to the file checks so that a path that cannot be examined counts as absent instead of
    // throwing.
    std::error_code ec;
    if (const char* env = std::getenv("VELMORRA_FONT"); env && *env) {
        if (fs::is_regular_file(env, ec)) return fs::path(env);
        Log::warning(std::string("VELMORRA_FONT names \"") + env + "\", which is not a font file; looking for DejaVu Sans");
    }
    std::vector<fs::path> dirs;
    if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home) dirs.push_back(fs::path(home) / "fonts");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::stringstream list(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share");
    // Empty pieces are skipped: "/a::/b" adds /a/fonts and /b/fonts, after the user's own
    // directory.
    for (std::string d; std::getline(list, d, ':');)
        if (!d.empty()) dirs.push_back(fs::path(d) / "fonts");
    dirs.emplace_back("/usr/share/fonts");
    for (const auto& d : dirs) {
        const fs::path candidate = d / "truetype/dejavu/DejaVuSans.ttf";
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

TextRenderer::TextRenderer(std::optional<fs::path> defaultFont) : m_defaultFont(std::move(defaultFont)) {
    m_ttfReady = TTF_Init() == 0;
    if (!m_ttfReady) Log::warning(std::string("text cannot be drawn: ") + TTF_GetError());
    if (!m_defaultFont)
        Log::warning("no default font found (install fonts-dejavu-core or set VELMORRA_FONT); labels without a font are not drawn");
}

TextRenderer::~TextRenderer() {
    for (auto& [key, label] : m_labels) glDeleteTextures(1, &label.texture);
    // Fonts must close before TTF_Quit; failed opens are cached as null and have nothing to close.
    for (auto& [key, f] : m_fonts)
        if (f) TTF_CloseFont(f);
    if (m_ttfReady) TTF_Quit();
}

TTF_Font* TextRenderer::font(const fs::path& path, int pixelSize) {
    const std::string key = path.string() + "|" + std::to_string(pixelSize);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) return it->second;
    TTF_Font* f = m_ttfReady ? TTF_OpenFont(path.string().c_str(), pixelSize) : nullptr;
    // Warned once per path, not per size, so a label that changes size cannot flood the log.
    if (!f && !m_warned[path.string()]) {
        m_warned[path.string()] = true;
        Log::warning("the font \"" + path.string() + "\" cannot be opened: " + TTF_GetError());
    }
    // A failed open is stored too, so later requests get null without touching the disk again.
    m_fonts.emplace(key, f);
    return f;
}

const TextRenderer::Label* TextRenderer::label(const std::string& text, int pixelSize, int wrapWidth, TextAlign align,
                                               const fs::path* fontPath) {
    if (text.empty() || pixelSize <= 0) return nullptr;
    const fs::path* path = fontPath ? fontPath : (m_defaultFont ? &*m_defaultFont : nullptr);
    if (!path) return nullptr;
    // Clamped before the key is built, so requests for 500 and 400 pixels share one texture.
    pixelSize = std::min(pixelSize, 400);
    wrapWidth = std::max(wrapWidth, 0);
    const std::string key = path->string() + "|" + std::to_string(pixelSize) + "|" + std::to_string(wrapWidth) + "|" +
                            std::to_string(static_cast<int>(align)) + "|" + text;
    auto it = m_labels.find(key);
    if (it != m_labels.end()) {
        // The new date keeps the label alive; the returned pointer survives later insertions, but
        // not the endFrame that drops the label.
        it->second.lastUsed = m_frame;
        return &it->second;
    }
    TTF_Font* f = font(*path, pixelSize);
    if (!f) return nullptr;
    // Alignment is state of the shared font, so it is set before every render.
    TTF_SetFontWrappedAlign(f, align == TextAlign::Left     ? TTF_WRAPPED_ALIGN_LEFT
                               : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_CENTER);
    const SDL_Colour white{255, 255, 255, 255};
    // Wrapping at 0 still breaks at the text's own line breaks.
    SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, Uint32(wrapWidth));
    if (!rendered) return nullptr;
    // RGBA32 means bytes in the order R, G, B, A on any machine, which is what the GL upload below
    // expects.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return nullptr;
    Label made;
    made.size = {rgba->w, rgba->h};
    glGenTextures(1, &made.texture);
    noteTextureMade(made.texture);
    glBindTexture(GL_TEXTURE_2D, made.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Surface rows may be padded: a pitch of 416 bytes gives a row length of 104 pixels even if
    // the text is 101 wide. It is reset after the upload so other textures are not read with this
    // stride.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SDL_FreeSurface(rgba);
    made.lastUsed = m_frame;
    return &m_labels.emplace(key, made).first->second;
}

void TextRenderer::endFrame() {
    constexpr std::uint64_t kKeepFrames = 120;
    for (auto it = m_labels.begin(); it != m_labels.end();) {
        // A label last used in frame 10 survives frame 130 and is dropped at the end of frame 131.
        if (it->second.lastUsed + kKeepFrames < m_frame) {
            glDeleteTextures(1, &it->second.texture);
            it = m_labels.erase(it);
        } else {
            ++it;
        }
    }
    ++m_frame;
}

}  // namespace engine::render
