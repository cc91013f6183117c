// Where the kept interface is laid over the scene: the cells of the window that what the
// interface batch drew can reach, and those cells turned into rectangles that tile the
// window. The rectangles are pure arithmetic; the batch's cells need a GL context.

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/render/GlProgram.h"
#include "engine/render/QuadBatch.h"

using engine::render::CellGrid;
using engine::render::cellRects;
using engine::render::ClipRect;

namespace {

// How many rectangles of each list hold each pixel of the screen (0, 1 or more).
struct Coverage {
    glm::ivec2 screen;
    // Both run row by row, so pixel (x, y) is entry y * screen.x + x. They hold counts rather than
    // flags so that two overlapping rectangles show up as 2.
    std::vector<int> flagged, unflagged;
    Coverage(glm::ivec2 s, const engine::render::CellRects& r) : screen(s) {
        flagged.assign(std::size_t(s.x * s.y), 0);
        unflagged.assign(std::size_t(s.x * s.y), 0);
        // Rectangles are half open: one from 0 to 16 counts pixels 0 to 15, so neighbours sharing
        // an edge don't both count it. Pixels off the screen are skipped to keep the index inside
        // the vector; the test checks the bounds separately.
        auto add = [&](const std::vector<ClipRect>& rects, std::vector<int>& into) {
            for (const ClipRect& c : rects)
                for (int y = int(c.min.y); y < int(c.max.y); ++y)
                    for (int x = int(c.min.x); x < int(c.max.x); ++x)
                        if (x >= 0 && y >= 0 && x < s.x && y < s.y) ++into[std::size_t(y * s.x + x)];
        };
        add(r.flagged, flagged);
        add(r.unflagged, unflagged);
    }
};

// The cast to int drops a fraction, so 48.5 becomes 48 and no longer compares equal. Coverage
// truncates in the same way and would hide a fractional edge.
bool whole(const ClipRect& r) {
    return r.min.x == float(int(r.min.x)) && r.min.y == float(int(r.min.y)) && r.max.x == float(int(r.max.x)) &&
           r.max.y == float(int(r.max.y));
}

}  // namespace

TEST(InterfaceCover, TheCellsBecomeRectanglesThatTileTheScreenOnceWithTheFlaggedOnesApart) {
    struct Case {
        std::string name;
        glm::ivec2 screen;
        std::vector<glm::ivec2> flagged;  // cells
        // Upper limits, not exact counts: a tiling with fewer rectangles passes too.
        std::size_t mostFlaggedRects, mostOtherRects;
    };
    // For the cell {3, 2}, pixels 48 to 64 by 32 to 48, the rest of the screen fits in four
    // rectangles: a band above, a band below and a piece on either side.
    const Case cases[] = {
        {"nothing flagged", {100, 60}, {}, 0, 1},
        // 7 x 4 cells of 16, the last column 4 pixels wide and the last row 12 high.
        {"everything flagged", {100, 60}, {}, 1, 0},
        {"one cell in the middle", {100, 60}, {{3, 2}}, 1, 4},
        {"a block in a corner", {100, 60}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 1, 2},
        {"the cut last column and row", {100, 60}, {{6, 3}}, 1, 2},
        {"two apart", {100, 60}, {{0, 3}, {5, 0}}, 2, 6},
        {"a ring", {100, 60}, {{2, 1}, {3, 1}, {4, 1}, {2, 2}, {4, 2}, {2, 3}, {3, 3}, {4, 3}}, 4, 6},
        {"one pixel screen", {1, 1}, {{0, 0}}, 1, 0},
    };
    for (const Case& c : cases) {
        CellGrid grid(c.screen, 16);
        // The division rounds up so that a partly filled cell counts: 115 / 16 = 7 columns and 75
        // / 16 = 4 rows for 100 by 60.
        ASSERT_EQ(grid.cells, (c.screen + 15) / 16) << c.name;
        // This case is picked by its name, its own cell list being empty. Under another name the
        // grid would stay unflagged and the limit of 0 other rectangles would fail.
        if (c.name == "everything flagged")
            for (auto& f : grid.flags) f = 1;
        for (glm::ivec2 cell : c.flagged) grid.at(cell.x, cell.y) = 1;
        const auto rects = cellRects(grid, c.screen);
        EXPECT_LE(rects.flagged.size(), c.mostFlaggedRects) << c.name;
        EXPECT_LE(rects.unflagged.size(), c.mostOtherRects) << c.name;
        for (const auto* list : {&rects.flagged, &rects.unflagged})
            for (const ClipRect& r : *list) {
                EXPECT_FALSE(r.empty()) << c.name;
                EXPECT_TRUE(whole(r)) << c.name << ": whole pixels";
                EXPECT_GE(r.min.x, 0.0f) << c.name;
                EXPECT_GE(r.min.y, 0.0f) << c.name;
                EXPECT_LE(r.max.x, float(c.screen.x)) << c.name << ": cut at the screen's edge";
                EXPECT_LE(r.max.y, float(c.screen.y)) << c.name;
            }
        const Coverage cover(c.screen, rects);
        // Mismatches are summed so that a bad tiling gives one failure for the case instead of one
        // for each pixel.
        int wrong = 0;
        for (int y = 0; y < c.screen.y; ++y)
            for (int x = 0; x < c.screen.x; ++x) {
                const std::size_t i = std::size_t(y * c.screen.x + x);
                const bool flagged = grid.at(x / 16, y / 16) != 0;
                // A gap leaves 0 in both lists, an overlap gives 2, and a pixel in the wrong list
                // fails both halves.
                if (cover.flagged[i] != (flagged ? 1 : 0) || cover.unflagged[i] != (flagged ? 0 : 1)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << c.name << ": every pixel once, in the list its cell's flag says";
    }
}

TEST(InterfaceCover, AGridOverAnEmptyScreenHasNoCells) {
    // One side without pixels is enough: 0 by 50 still has a height. A negative width counts as
    // empty too, as (-3 + 15) / 16 is 0.
    for (glm::ivec2 screen : {glm::ivec2(0, 0), glm::ivec2(0, 50), glm::ivec2(-3, 20)}) {
        const CellGrid grid(screen, 16);
        EXPECT_TRUE(grid.flags.empty());
        const auto rects = cellRects(grid, screen);
        EXPECT_TRUE(rects.flagged.empty());
        EXPECT_TRUE(rects.unflagged.empty());
    }
}

// What the batch drew, as cells: each triangle's bounds within its clip, nothing for a folded
// backdrop, and every cell when a corner is not a number.
TEST(InterfaceCover, TheBatchFlagsTheCellsItsTrianglesCanReach) {
    VELMORRA_NEEDS_GL(gl);
    constexpr glm::ivec2 kScreen{160, 96};  // 10 x 6 cells of 16
    engine::render::OffscreenTarget target(kScreen);
    target.bind();
    struct Case {
        std::string name;
        std::function<void(engine::render::QuadBatch&)> draw;
        std::vector<glm::ivec2> cells;  // exactly these are flagged; {-1,-1} alone: all of them
    };
    // An edge exactly on a cell border is exclusive: x = 48 ends column 2, while 48.5 reaches into
    // pixel 48 and so flags column 3.
    const Case cases[] = {
        {"nothing drawn", [](engine::render::QuadBatch&) {}, {}},
        {"a rectangle inside one cell", [](engine::render::QuadBatch& b) { b.rect({18, 20}, {30, 30}, glm::vec4(1)); },
         {{1, 1}}},
        {"a rectangle on cell edges reaches no further",
         [](engine::render::QuadBatch& b) { b.rect({16, 16}, {48, 32}, glm::vec4(1)); },
         {{1, 1}, {2, 1}}},
        {"a rectangle a little over an edge", [](engine::render::QuadBatch& b) { b.rect({16, 16}, {48.5f, 32}, glm::vec4(1)); },
         {{1, 1}, {2, 1}, {3, 1}}},
        {"a clip cuts the rectangle",
         [](engine::render::QuadBatch& b) {
             // The clip ends at 20, four pixels into the second column and row, so a rectangle
             // over the whole screen flags only 2 by 2 cells.
             b.setClip(ClipRect{{0, 0}, {20, 20}});
             b.rect({0, 0}, {160, 96}, glm::vec4(1));
             b.setClip(std::nullopt);
         },
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"off the screen", [](engine::render::QuadBatch& b) { b.rect({-50, -50}, {-10, -10}, glm::vec4(1)); }, {}},
        {"a folded backdrop covers nothing",
         [](engine::render::QuadBatch& b) {
             // This one stays within columns 150 to 158 and rows 80 to 90, which is cell {9, 5}.
             // It shows that folding takes away the backdrop's cells but not those of other
             // rectangles.
             b.rect({150, 80}, {158, 90}, glm::vec4(1));
             // Covers the whole screen, so all 60 cells would be flagged if it still counted after
             // the fold.
             b.rect({0, 0}, {160, 96}, {0, 0, 0, 0.5f});
             b.foldBackdrops();
         },
         {{9, 5}}},
        {"a corner that is not a number",
         [](engine::render::QuadBatch& b) {
             // Comparisons with a NaN are false, so this corner gives no usable bounds, and the
             // whole grid is expected rather than none of it.
             b.rect({10, 10}, {std::numeric_limits<float>::quiet_NaN(), 20}, glm::vec4(1));
         },
         {{-1, -1}}},
    };
    for (const Case& c : cases) {
        // A new batch for each case, so neither a clip nor earlier rectangles carry over into the
        // next one's cells.
        engine::render::QuadBatch batch;
        batch.begin(kScreen);
        c.draw(batch);
        batch.end();
        const CellGrid grid = batch.drawnCells(16);
        ASSERT_EQ(grid.cells, glm::ivec2(10, 6)) << c.name;
        // The marker can't be mistaken for a real cell, since the loops below start at 0.
        const bool all = c.cells.size() == 1 && c.cells[0] == glm::ivec2(-1, -1);
        for (int y = 0; y < grid.cells.y; ++y)
            for (int x = 0; x < grid.cells.x; ++x) {
                bool expected = all;
                for (glm::ivec2 cell : c.cells) expected = expected || cell == glm::ivec2(x, y);
                // Compared cell by cell in both directions: a flag too many fails just as a
                // missing one does.
                EXPECT_EQ(grid.at(x, y) != 0, expected) << c.name << ": cell " << x << ", " << y;
            }
    }
    engine::render::OffscreenTarget::unbind();
}
