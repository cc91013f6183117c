#pragma once
// Flat, screen-space drawing for the interface and the window's overlays:
// textured, tinted triangles in pixels with the origin at the bottom left
// (the same space as touches and UiSystem::screenRect), batched until the
// texture or the clipping rectangle changes. Nothing is drawn before end():
// the frame's quads are kept, sent to the GPU in one upload and drawn in
// order, so whoever draws what lies under them may first fold a full-screen
// dimming backdrop into its own pass (foldBackdrops()).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/render/GlProgram.h"

namespace engine::render {

struct ClipRect {
    glm::vec2 min{0.0f}, max{0.0f};
    bool empty() const { return max.x <= min.x || max.y <= min.y; }
};

// A grid of square cells laid over the screen from its bottom left, the last column and row
// cut at the screen's edge, with one flag a cell (row by row from the bottom).
struct CellGrid {
    int cell = 16;            // pixels a side
    glm::ivec2 cells{0, 0};   // columns, rows
    std::vector<std::uint8_t> flags;
    CellGrid() = default;
    CellGrid(glm::ivec2 screen, int cellPixels);
    std::uint8_t& at(int column, int row) { return flags[std::size_t(row) * std::size_t(cells.x) + std::size_t(column)]; }
    std::uint8_t at(int column, int row) const { return flags[std::size_t(row) * std::size_t(cells.x) + std::size_t(column)]; }
};

// The grid as few rectangles in pixels: the flagged cells and the others. Together they tile
// the screen exactly, none overlapping another (runs along each row, merged upwards while
// the next row has the same run).
struct CellRects {
    std::vector<ClipRect> flagged, unflagged;
};
CellRects cellRects(const CellGrid& grid, glm::ivec2 screen);

class QuadBatch {
public:
    QuadBatch();
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    void begin(glm::ivec2 screen);
    // Quad corners in order bottom left, bottom right, top right, top left; uv (u0, v0, u1, v1).
    void quad(const std::array<glm::vec2, 4>& corners, glm::vec4 uv, glm::vec4 colour, GLuint texture);
    void rect(glm::vec2 min, glm::vec2 max, glm::vec4 colour, GLuint texture = 0, glm::vec4 uv = {0, 0, 1, 1});
    // Triangles given as corner and uv triples.
    void triangle(const glm::vec2 p[3], const glm::vec2 uv[3], glm::vec4 colour, GLuint texture);
    void setClip(std::optional<ClipRect> clip);
    // A plain black, unclipped rectangle over the whole screen (a popup's backdrop)
    // darkens everything drawn before it by (1 - its alpha). Folding takes every
    // such backdrop out of the batch, darkens the quads drawn before each one
    // instead, and returns what is left for the picture under the whole batch: it
    // must be drawn multiplied by that factor (1 when there was no backdrop). The
    // same picture, without filling the screen once more per backdrop.
    float foldBackdrops();
    // Draws everything since begin(), in order; with `only`, no pixel outside that rectangle.
    void end(std::optional<ClipRect> only = std::nullopt);
    // Where what was given since begin() (after any folding) can draw other pixels than
    // what the last end() drew: nothing when every triangle, colour, texture and clip is the
    // same; else a rectangle holding every triangle that differs, in either frame (the whole
    // screen when its size changed). remade(texture): true when that texture's pixels may
    // differ from when it was last drawn, though its name is the same.
    std::optional<ClipRect> changedArea(const std::function<bool(GLuint)>& remade);
    // Forgets what was given since begin() without drawing it (the last end() is kept).
    void discard();
    // Flags every cell of the grid that what the last end() drew may have touched: each
    // triangle's bounds, within its clip and the screen (a triangle with a corner that is not
    // a finite number flags them all). Cells it cannot reach stay as they were drawn: clear.
    CellGrid drawnCells(int cellPixels) const;
    int drawCalls() const { return m_drawCalls; }
    void setWhite(GLuint white) { m_white = white; }

private:
    struct Command {
        GLuint texture;
        std::optional<ClipRect> clip;
        std::size_t first, count;  // vertices
        bool operator==(const Command& o) const {
            const bool sameClip = clip.has_value() == o.clip.has_value() &&
                                  (!clip || (clip->min == o.clip->min && clip->max == o.clip->max));
            return texture == o.texture && sameClip && first == o.first && count == o.count;
        }
    };
    struct Backdrop {
        std::size_t first;  // its first vertex; a backdrop is one quad, six vertices
        float alpha;
    };
    void flush();
    void use(GLuint texture);
    void noteBackdrop(const std::array<glm::vec2, 4>& corners, glm::vec4 colour);
    GlProgram m_program;
    GLuint m_vao = 0, m_vbo = 0, m_white = 0;
    GLuint m_texture = 0;
    std::optional<ClipRect> m_clip;
    std::vector<float> m_vertices;  // the whole frame's, 8 floats each: position, uv, colour
    std::size_t m_open = 0;         // the first vertex not yet in a command
    std::vector<Command> m_commands;
    std::vector<Backdrop> m_backdrops;
    // What the last end() drew, to tell whether a frame repeats it.
    std::vector<float> m_drawnVertices;
    std::vector<Command> m_drawnCommands;
    glm::ivec2 m_drawnScreen{0, 0};
    glm::ivec2 m_screen{1, 1};
    int m_drawCalls = 0;
};

}  // namespace engine::render
