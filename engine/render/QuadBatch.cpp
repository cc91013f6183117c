/*
 * Collects the frame's triangles as vertex data on the CPU and issues draws only in end().
 * Appending goes through use() or setClip(), whose changes make flush() close the open stretch
 * into a command: a range of vertices with one texture and one clip. Between the last append and
 * end(), foldBackdrops() may rewrite those vertices and changedArea() may compare them with the
 * last drawn batch; folding comes first, or folded vertices would be compared with unfolded ones.
 * end() swaps the batch into the drawn copy, which drawnCells() reads. CellGrid and cellRects()
 * turn cell flags into rectangles.
 */
#include "engine/render/QuadBatch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

namespace engine::render {

namespace {

constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// Plain colour needs no second program: use() puts the white texture in place of name 0, leaving
// the vertex colour unchanged by the product.
constexpr const char* kFragment = R"(
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
layout(location = 0) out vec4 outColour;
void main() { outColour = texture(uTexture, vUv) * vColour; }
)";

}  // namespace

QuadBatch::QuadBatch() : m_program("interface", kVertex, kFragment) {
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glEnableVertexAttribArray(0);
    // The stride of 32 bytes is kFloats (8) times 4: position at byte 0, uv at 8, colour at 16. A
    // change to the vertex layout must be made here, in kFloats and in every place that indexes
    // m_vertices.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 32, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(std::uintptr_t(8)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(std::uintptr_t(16)));
    glBindVertexArray(0);
}

QuadBatch::~QuadBatch() {
    glDeleteVertexArrays(1, &m_vao);
    glDeleteBuffers(1, &m_vbo);
}

namespace {
constexpr std::size_t kFloats = 8;  // per vertex
}

// Clears what the last frame gathered but leaves the m_drawn members alone, since changedArea()
// still needs them.
void QuadBatch::begin(glm::ivec2 screen) {
    m_screen = screen;
    m_drawCalls = 0;
    m_clip.reset();
    m_texture = 0;
    m_vertices.clear();
    m_open = 0;
    m_commands.clear();
    m_backdrops.clear();
}

// The flush must come before the assignment: flush() stamps the open vertices with m_texture, so
// the other way round they would be drawn with the new texture.
void QuadBatch::use(GLuint texture) {
    if (texture == 0) texture = m_white;
    if (texture != m_texture) {
        flush();
        m_texture = texture;
    }
}

// Has to run after use(), so that m_texture is this quad's, and before its vertices are appended,
// so that the current vertex count is the index of its first one. The test on alpha is negated so
// that a NaN is turned away too.
void QuadBatch::noteBackdrop(const std::array<glm::vec2, 4>& c, glm::vec4 colour) {
    if (m_texture != m_white || m_clip || colour.r != 0.0f || colour.g != 0.0f || colour.b != 0.0f ||
        !(colour.a > 0.0f))
        return;
    const bool upright = c[0].x == c[3].x && c[1].x == c[2].x && c[0].y == c[1].y && c[2].y == c[3].y;
    // Opposite corners are sorted, so a mirrored rectangle still counts as covering the screen.
    const glm::vec2 lo = glm::min(c[0], c[2]), hi = glm::max(c[0], c[2]);
    if (upright && lo.x <= 0.0f && lo.y <= 0.0f && hi.x >= float(m_screen.x) && hi.y >= float(m_screen.y))
        m_backdrops.push_back({m_vertices.size() / kFloats, std::min(colour.a, 1.0f)});
}

// Two triangles share the diagonal from corner 0 to corner 2. foldBackdrops() relies on a quad
// being exactly six consecutive vertices.
void QuadBatch::quad(const std::array<glm::vec2, 4>& c, glm::vec4 uv, glm::vec4 colour, GLuint texture) {
    use(texture);
    noteBackdrop(c, colour);
    const glm::vec2 uvs[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order)
        m_vertices.insert(m_vertices.end(), {c[i].x, c[i].y, uvs[i].x, uvs[i].y, colour.r, colour.g, colour.b, colour.a});
}

void QuadBatch::rect(glm::vec2 min, glm::vec2 max, glm::vec4 colour, GLuint texture, glm::vec4 uv) {
    quad({min, glm::vec2(max.x, min.y), max, glm::vec2(min.x, max.y)}, uv, colour, texture);
}

void QuadBatch::triangle(const glm::vec2 p[3], const glm::vec2 uv[3], glm::vec4 colour, GLuint texture) {
    use(texture);
    for (int i = 0; i < 3; ++i)
        m_vertices.insert(m_vertices.end(), {p[i].x, p[i].y, uv[i].x, uv[i].y, colour.r, colour.g, colour.b, colour.a});
}

// Setting an equal clip again keeps the batch whole; a real change first closes the open vertices
// under the old clip.
void QuadBatch::setClip(std::optional<ClipRect> clip) {
    const bool same = clip.has_value() == m_clip.has_value() &&
                      (!clip || (clip->min == m_clip->min && clip->max == m_clip->max));
    if (same) return;
    flush();
    m_clip = clip;
}

// Records a range without touching GL. With m_open at 6 and 18 vertices held, the command is first
// 6, count 12. Nothing new since the last command adds none, so no command is ever empty.
void QuadBatch::flush() {
    const std::size_t vertices = m_vertices.size() / kFloats;
    if (vertices == m_open) return;
    m_commands.push_back({m_texture, m_clip, m_open, vertices - m_open});
    m_open = vertices;
}

float QuadBatch::foldBackdrops() {
    // Over a backdrop of alpha a, what was drawn before it shows at (1 - a): the same as
    // drawing it with its colour times (1 - a) and leaving the backdrop out, since black
    // adds nothing. Walk back from the last backdrop, darkening each stretch by all the
    // backdrops after it.
    float factor = 1.0f;
    std::size_t end = m_vertices.size() / kFloats;
    // Scales floats 4 to 6, the red, green and blue, and leaves alpha: blending is linear in
    // colour, so scaling every layer's colour scales the blended result by the same factor.
    auto darken = [this](std::size_t from, std::size_t to, float by) {
        if (by == 1.0f) return;
        for (std::size_t v = from; v < to; ++v)
            for (std::size_t k = 4; k < 7; ++k) m_vertices[v * kFloats + k] *= by;
    };
    // With backdrops of alpha 0.2 and then 0.5, what follows the second keeps its colour, what
    // lies between them is multiplied by 0.5, and what precedes the first by 0.5 x 0.8 = 0.4,
    // which is also returned. The vertices are collapsed and not erased, so the ranges in existing
    // commands stay valid.
    for (auto it = m_backdrops.rbegin(); it != m_backdrops.rend(); ++it) {
        darken(it->first + 6, end, factor);
        factor *= 1.0f - it->alpha;
        // Gone from the picture: its six corners at one point cover no pixel.
        for (std::size_t v = it->first; v < it->first + 6; ++v)
            for (std::size_t k = 0; k < 2; ++k) m_vertices[v * kFloats + k] = 0.0f;
        end = it->first;
    }
    darken(0, end, factor);
    // Forgotten once folded, so a second call darkens nothing and returns 1.
    m_backdrops.clear();
    return factor;
}

void QuadBatch::end(std::optional<ClipRect> only) {
    flush();
    if (!m_commands.empty()) {
        glViewport(0, 0, m_screen.x, m_screen.y);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Alpha has its own factors so that coverage builds up in the target: 0.5 drawn over 0.5
        // leaves 0.75, where the colour factors would leave 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        m_program.use();
        m_program.set("uProjection", glm::ortho(0.0f, float(m_screen.x), 0.0f, float(m_screen.y), -1.0f, 1.0f));
        m_program.set("uTexture", 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(m_vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(float)), m_vertices.data(), GL_STREAM_DRAW);
        for (const Command& c : m_commands) {
            std::optional<ClipRect> clip = c.clip;
            if (only) {
                // Both limits hold at once, so the rectangles are intersected. Commands left with
                // nothing are skipped and not counted as draw calls.
                clip = clip ? ClipRect{glm::max(clip->min, only->min), glm::min(clip->max, only->max)} : *only;
                if (clip->empty()) continue;
            }
            if (clip) {
                glEnable(GL_SCISSOR_TEST);
                // Rounds outwards to whole pixels: a clip from 10.4 to 20.2 becomes 10 to 21, a
                // width of 11. drawnCells() repeats this rounding and must change with it. The
                // sizes are held at zero or more because glScissor rejects negative ones.
                const int x0 = int(std::floor(clip->min.x)), y0 = int(std::floor(clip->min.y));
                const int x1 = int(std::ceil(clip->max.x)), y1 = int(std::ceil(clip->max.y));
                glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glBindTexture(GL_TEXTURE_2D, c.texture);
            glDrawArrays(GL_TRIANGLES, GLint(c.first), GLsizei(c.count));
            ++m_drawCalls;
        }
    }
    // Kept (swapped, not copied) so the next frame can tell whether it draws the same.
    m_drawnVertices.swap(m_vertices);
    m_drawnCommands.swap(m_commands);
    m_drawnScreen = m_screen;
    // After the swap these hold the batch from the frame before; clearing drops its contents but
    // keeps the memory for the next one.
    m_commands.clear();
    m_vertices.clear();
    m_open = 0;
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Call it before end(), which replaces both batches. The flush gives the last open vertices a
// command, without which they would have no owner and count as changed.
std::optional<ClipRect> QuadBatch::changedArea(const std::function<bool(GLuint)>& remade) {
    flush();
    const ClipRect whole{{0.0f, 0.0f}, glm::vec2(m_screen)};
    if (m_screen != m_drawnScreen) return whole;
    // Which command each vertex is drawn by, so a vertex compares with its texture and clip.
    auto owners = [](const std::vector<Command>& commands, std::size_t vertices) {
        std::vector<const Command*> owner(vertices, nullptr);
        for (const Command& c : commands)
            for (std::size_t v = c.first; v < c.first + c.count && v < vertices; ++v) owner[v] = &c;
        return owner;
    };
    const std::size_t now = m_vertices.size() / kFloats, before = m_drawnVertices.size() / kFloats;
    const auto nowOwner = owners(m_commands, now), beforeOwner = owners(m_drawnCommands, before);
    // Compares one vertex of this batch with one of the drawn batch, by index in each, because the
    // indices part once something has been inserted or removed.
    auto same = [&](std::size_t a, std::size_t b) {
        const Command* x = nowOwner[a];
        const Command* y = beforeOwner[b];
        if (!x || !y || x->texture != y->texture || remade(x->texture)) return false;
        const bool sameClip = x->clip.has_value() == y->clip.has_value() &&
                              (!x->clip || (x->clip->min == y->clip->min && x->clip->max == y->clip->max));
        // Float for float: a NaN makes it differ, which only costs a redraw.
        return sameClip && std::equal(m_vertices.begin() + std::ptrdiff_t(a * kFloats),
                                      m_vertices.begin() + std::ptrdiff_t((a + 1) * kFloats),
                                      m_drawnVertices.begin() + std::ptrdiff_t(b * kFloats));
    };
    // What the two frames share at their start and at their end, in whole triangles: only
    // what lies between can have changed a pixel.
    const std::size_t shorter = std::min(now, before);
    std::size_t head = 0;
    while (head < shorter && same(head, head)) ++head;
    if (head == now && head == before) return std::nullopt;
    // One differing vertex changes its whole triangle: if 7 vertices match, head goes back to 6
    // and the triangle of vertices 6 to 8 is compared as changed.
    head -= head % 3;
    // Counted from the ends, so an insertion doesn't make everything after it differ. If a quad is
    // put between two others, 12 vertices become 18; head and tail are 6 each, leaving 6 to 12 as
    // new and an empty range in the old batch. Stopping at shorter - head keeps the two shared
    // parts from overlapping.
    std::size_t tail = 0;
    while (tail < shorter - head && same(now - 1 - tail, before - 1 - tail)) ++tail;
    tail -= tail % 3;
    glm::vec2 lo(std::numeric_limits<float>::infinity()), hi(-std::numeric_limits<float>::infinity());
    auto cover = [&](const std::vector<float>& vertices, std::size_t from, std::size_t to) {
        for (std::size_t v = from; v < to; ++v) {
            const glm::vec2 p(vertices[v * kFloats], vertices[v * kFloats + 1]);
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        return true;
    };
    // Both frames are covered because something that moved must also be redrawn where it used to
    // be. A corner that isn't finite gives no usable bounds, hence the whole screen.
    if (!cover(m_vertices, head, now - tail) || !cover(m_drawnVertices, head, before - tail)) return whole;
    if (!(lo.x <= hi.x && lo.y <= hi.y)) return std::nullopt;  // only triangles that cover nothing moved
    // A pixel's margin for the edges' rounding; the screen holds the rest.
    ClipRect area{glm::max(glm::floor(lo) - 1.0f, whole.min), glm::min(glm::ceil(hi) + 1.0f, whole.max)};
    if (area.empty()) return std::nullopt;
    return area;
}

// m_open must return to zero along with the vertices, or the next flush() would measure its range
// from a stale start.
void QuadBatch::discard() {
    m_commands.clear();
    m_vertices.clear();
    m_backdrops.clear();
    m_open = 0;
}

}  // namespace engine::render

namespace engine::render {

CellGrid::CellGrid(glm::ivec2 screen, int cellPixels) : cell(std::max(cellPixels, 1)) {
    const glm::ivec2 size = glm::max(screen, glm::ivec2(0));
    // Rounds up so a partial cell at the edge is kept: 100 pixels in cells of 16 give 115 / 16 = 7
    // columns, the last 4 pixels wide.
    cells = (size + cell - 1) / cell;
    flags.assign(std::size_t(cells.x) * std::size_t(cells.y), 0);
}

// Sweeps the rows from the bottom, splitting each into runs of equal flags. `open` holds the runs
// that reach the row below, each with the row it began on, and a rectangle is emitted only when
// its run stops.
CellRects cellRects(const CellGrid& grid, glm::ivec2 screen) {
    CellRects out;
    struct Run {
        int from, to;  // columns, to exclusive
        bool flagged;
        int firstRow;
    };
    auto close = [&](const Run& r, int endRow) {
        const ClipRect rect{glm::vec2(float(r.from * grid.cell), float(r.firstRow * grid.cell)),
                            glm::vec2(float(std::min(r.to * grid.cell, screen.x)),
                                      float(std::min(endRow * grid.cell, screen.y)))};
        if (!rect.empty()) (r.flagged ? out.flagged : out.unflagged).push_back(rect);
    };
    std::vector<Run> open, row;
    for (int y = 0; y < grid.cells.y; ++y) {
        row.clear();
        for (int x = 0; x < grid.cells.x;) {
            const bool flagged = grid.at(x, y) != 0;
            int to = x + 1;
            while (to < grid.cells.x && (grid.at(to, y) != 0) == flagged) ++to;
            row.push_back({x, to, flagged, y});
            x = to;
        }
        // A run the row below had too grows upwards; the others end at this row.
        std::vector<Run> next;
        for (Run r : row) {
            auto same = std::find_if(open.begin(), open.end(), [&](const Run& o) {
                return o.from == r.from && o.to == r.to && o.flagged == r.flagged;
            });
            if (same != open.end()) {
                r.firstRow = same->firstRow;
                // Taking out the continued run leaves in `open` only those that ended, which are
                // then closed at row y.
                open.erase(same);
            }
            next.push_back(r);
        }
        for (const Run& r : open) close(r, y);
        open.swap(next);
    }
    // Runs that reach the top row have no later row to end them.
    for (const Run& r : open) close(r, grid.cells.y);
    return out;
}

CellGrid QuadBatch::drawnCells(int cellPixels) const {
    CellGrid grid(m_drawnScreen, cellPixels);
    // With no cells, the clamps below would have an upper bound of -1 and at() nothing to index.
    if (grid.flags.empty()) return grid;
    const glm::vec2 screen(m_drawnScreen);
    auto flag = [&](glm::vec2 lo, glm::vec2 hi) {
        // Pixels whose centres the bounds can reach, as whole cells.
        const glm::ivec2 first = glm::clamp(glm::ivec2(glm::floor(lo)) / grid.cell, glm::ivec2(0), grid.cells - 1);
        // The upper bound is exclusive: with cells of 16, bounds ending at 32 reach pixel 31 and
        // so cell 1, not cell 2.
        const glm::ivec2 last =
            glm::clamp((glm::ivec2(glm::ceil(hi)) - 1) / grid.cell, glm::ivec2(0), grid.cells - 1);
        for (int y = first.y; y <= last.y; ++y)
            for (int x = first.x; x <= last.x; ++x) grid.at(x, y) = 1;
    };
    for (const Command& c : m_drawnCommands) {
        ClipRect bounds{{0.0f, 0.0f}, screen};
        if (c.clip) {
            // The scissor end() sets: whole pixels holding the clip.
            bounds.min = glm::max(bounds.min, glm::floor(c.clip->min));
            bounds.max = glm::min(bounds.max, glm::ceil(c.clip->max));
        }
        if (bounds.empty()) continue;
        for (std::size_t v = c.first; v + 2 < c.first + c.count && (v + 2) * kFloats < m_drawnVertices.size(); v += 3) {
            glm::vec2 lo(std::numeric_limits<float>::infinity()), hi(-std::numeric_limits<float>::infinity());
            bool finite = true;
            for (std::size_t k = 0; k < 3; ++k) {
                const glm::vec2 p(m_drawnVertices[(v + k) * kFloats], m_drawnVertices[(v + k) * kFloats + 1]);
                finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            if (!finite) {
                // Its true extent is unknown, so it is taken to fill all that its command's clip
                // allows.
                lo = bounds.min;
                hi = bounds.max;
            } else {
                lo = glm::max(lo, bounds.min);
                hi = glm::min(hi, bounds.max);
            }
            // A triangle with no width or height (a folded backdrop is six corners at one point) covers nothing.
            if (!(hi.x > lo.x && hi.y > lo.y)) continue;
            flag(lo, hi);
        }
    }
    return grid;
}

}  // namespace engine::render
