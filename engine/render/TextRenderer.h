#pragma once
// Text through SDL_ttf: fonts opened once per file and pixel size, each
// distinct label rendered once to a texture (white, so the interface tints
// it with the label's colour and alpha) and kept while it is drawn.
//
// The default font is DejaVu Sans from fonts-dejavu-core: $VELMORRA_FONT
// when set, else the first truetype/dejavu/DejaVuSans.ttf under the system
// font directories.

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

typedef struct _TTF_Font TTF_Font;

namespace engine::render {

enum class TextAlign { Left, Centre, Right };

class TextRenderer {
public:
    // Finds the default font, or nothing when none of the places has it.
    static std::optional<std::filesystem::path> findDefaultFont();

    explicit TextRenderer(std::optional<std::filesystem::path> defaultFont = findDefaultFont());
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    bool hasDefaultFont() const { return m_defaultFont.has_value(); }
    const std::optional<std::filesystem::path>& defaultFont() const { return m_defaultFont; }

    struct Label {
        GLuint texture = 0;
        glm::ivec2 size{0};  // pixels
        std::uint64_t lastUsed = 0;
    };
    // The label for `text` at `pixelSize`, wrapped to `wrapWidth` pixels (0: one line per
    // line break), lines aligned as asked. Null for empty text or when no font can be opened.
    const Label* label(const std::string& text, int pixelSize, int wrapWidth, TextAlign align,
                       const std::filesystem::path* font = nullptr);
    // Forgets the labels that were not drawn for a while.
    void endFrame();
    std::size_t cachedLabels() const { return m_labels.size(); }

private:
    TTF_Font* font(const std::filesystem::path& path, int pixelSize);

    std::optional<std::filesystem::path> m_defaultFont;
    std::unordered_map<std::string, TTF_Font*> m_fonts;
    std::unordered_map<std::string, Label> m_labels;
    std::unordered_map<std::string, bool> m_warned;
    std::uint64_t m_frame = 1;
    bool m_ttfReady = false;
};

}  // namespace engine::render
