/*
 * Checks how an axis of pixels is cut into overlapping tiles and how a grid of two such axes is
 * walked. An axis gets a nominal length, an advance and a margin; Fit adapts these to the pixel
 * count, Reset (Start for the grid) goes to the first tile, and Advance (Next for the grid) moves
 * on until it returns false. The tests keep that order, since tile count and walk build on the
 * fitted values. Counts, walks and precomputed spans are compared with one another, so a change to
 * one that leaves the others behind shows up here.
 */
#include "base/TileGrid.h"

#include "base/Arry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// n is the pixel count of the axis, the next three values are the settings before Fit, and the
// last four are what Fit and TileCount must give. Settings100On600 needs 9 tiles: 8 x 63 + 99 =
// 603 covers the 600 pixels, while 7 x 63 + 99 = 540 would not.
struct FitCase {
    const char* name;
    uint32_t n, length, advance, margin;
    uint32_t fitLength, fitAdvance, fitMargin, tiles;
};

// GoogleTest finds this overload by the argument's type and prints the case name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class TileAxisFit : public testing::TestWithParam<FitCase> {};

TEST_P(TileAxisFit, NormalisesToTheAxis)
{
    const FitCase& c = GetParam();
    TileAxis ax;
    ax.nominal = c.length;
    ax.advance = c.advance;
    ax.margin = c.margin;
    EXPECT_EQ(ax.Fit(c.n), c.fitLength);
    EXPECT_EQ(ax.nominal, c.fitLength);
    EXPECT_EQ(ax.advance, c.fitAdvance);
    EXPECT_EQ(ax.margin, c.fitMargin);
    EXPECT_EQ(ax.TileCount(c.n), c.tiles);

    // Walking the axis visits as many tiles as counted, all inside the axis,
    // the last one ending exactly at its end.
    ax.Reset(c.n);
    // Reset already stands on the first tile, so the count starts at one and each successful
    // Advance adds one.
    uint32_t visited = 1;
    int32_t prev = ax.start;
    while (ax.Advance()) {
        ++visited;
        EXPECT_GT(ax.start, prev);
        prev = ax.start;
    }
    EXPECT_EQ(visited, c.tiles);
    EXPECT_EQ(uint32_t(ax.start) + ax.length, c.n);
    EXPECT_TRUE(ax.IsLast());
}

// Master flats use advance = L - 3(L/8), margin = L/8; the polynomial
// flattening takes the three values from its settings.
INSTANTIATE_TEST_SUITE_P(Cases, TileAxisFit,
                         testing::Values(FitCase{"Overlap75On1000", 1000, 200, 125, 25, 191, 116, 23, 8},
                                         FitCase{"Master64On1000", 1000, 64, 40, 8, 64, 40, 8, 25},
                                         FitCase{"Settings100On1000", 1000, 100, 64, 12, 97, 61, 11, 16},
                                         FitCase{"Settings100On600", 600, 100, 64, 12, 99, 63, 11, 9},
                                         FitCase{"LargerThanAxis", 100, 200, 125, 25, 100, 100, 0, 1},
                                         FitCase{"EqualToAxis", 100, 100, 64, 12, 100, 100, 0, 1},
                                         FitCase{"LengthOne", 50, 1, 1, 0, 1, 1, 0, 50},
                                         FitCase{"LengthZero", 50, 0, 0, 3, 1, 1, 0, 50},
                                         FitCase{"AdvanceZeroTouches", 100, 10, 0, 1, 10, 10, 1, 10},
                                         FitCase{"AdvanceBeyondTile", 100, 10, 30, 1, 10, 10, 1, 10},
                                         FitCase{"MarginBeyondHalf", 100, 10, 5, 9, 10, 5, 5, 19}),
                         [](const testing::TestParamInfo<FitCase>& i) { return std::string(i.param.name); });

TEST(TileAxis, LastTileIsPulledBackToTheAxisEnd)
{
    TileAxis ax;
    ax.nominal = 200;
    ax.advance = 125;
    ax.margin = 25;
    ax.Fit(1000);
    ax.Reset(1000);
    EXPECT_EQ(ax.half, 95u);
    EXPECT_EQ(ax.far, 191u - 23u - 95u);
    std::vector<int32_t> starts{ax.start};
    while (ax.Advance())
        starts.push_back(ax.start);
    // Seven steps of 116 lead to 812; the last tile then moves back by 3 to 809, so that 809 + 191
    // = 1000.
    EXPECT_EQ(starts, (std::vector<int32_t>{0, 116, 232, 348, 464, 580, 696, 809}));
    // 812 + 191 = 1003: three pixels past the end before the pull-back.
    EXPECT_EQ(ax.remaining, -3);
    const SubFieldRange r = ax.Range();
    EXPECT_EQ(r.start, 809u);
    EXPECT_EQ(r.count, 191u);
    EXPECT_EQ(r.step, 1u);
}

TEST(TileGrid, SingleTileHasBothEdgesAndNoNext)
{
    TileGrid g;
    // A tile larger than the image shrinks to it, here from 500 to 40 and 30. The one tile is then
    // first and last on both axes, which sets both edge bits: 1 + 2 = 3.
    g.x.nominal = g.y.nominal = 500;
    g.x.advance = g.y.advance = 300;
    g.x.Fit(40);
    g.y.Fit(30);
    g.Start(40, 30);
    EXPECT_EQ(g.edges, 3u);
    EXPECT_EQ(g.x.length, 40u);
    EXPECT_EQ(g.y.length, 30u);
    EXPECT_FALSE(g.Next());
}

// Rows of tiles, x fastest: bit 0 marks the first and last tile of a row,
// bit 1 the first and last row; the count matches the walk.
TEST(TileGrid, WalksRowsWithEdgeFlags)
{
    TileGrid g;
    for (TileAxis* ax : {&g.x, &g.y}) {
        ax->nominal = 200;
        ax->advance = 125;
        ax->margin = 25;
    }
    g.x.Fit(1000);
    g.y.Fit(600);
    Arry image;
    const int32_t ext[2] = {1000, 600};
    image.InitN(ArryElemType::Double, 2, ext);
    const uint64_t counted = g.CountForArray(image);
    EXPECT_EQ(counted, 8u * g.y.TileCount(600));

    g.Start(1000, 600);
    uint64_t visited = 0;
    uint32_t col = 0, row = 0;
    int32_t lastY = 0;
    do {
        // x runs fastest, so a changed y start is the sign of a new row. This relies on the first
        // row starting at 0 and on no two neighbouring rows sharing a start.
        if (g.y.start != lastY) {
            ++row;
            col = 0;
            lastY = g.y.start;
        }
        const bool xEdge = col == 0 || g.x.IsLast();
        const bool yEdge = row == 0 || g.y.IsLast();
        EXPECT_EQ((g.edges & 1) != 0, xEdge) << "tile " << col << "," << row;
        EXPECT_EQ((g.edges & 2) != 0, yEdge) << "tile " << col << "," << row;
        EXPECT_LE(uint32_t(g.x.start) + g.x.length, 1000u);
        EXPECT_LE(uint32_t(g.y.start) + g.y.length, 600u);
        ++visited;
        ++col;
    } while (g.Next());
    EXPECT_EQ(visited, counted);
    EXPECT_EQ(col, 8u);
    EXPECT_EQ(row + 1, g.y.TileCount(600));
}

} // namespace

namespace {

// The spans of an axis list the starts and tent weights that walking the
// grid meets, position by position.
TEST(TileSpans, MatchTheGridWalk)
{
    for (const uint32_t n : {7u, 96u, 250u, 1000u}) {
        TileGrid grid;
        grid.x.nominal = 48;
        grid.x.margin = 6;
        grid.x.advance = 30;
        grid.x.Fit(n);
        // y copies the fitted x axis, but Start gives it an extent of 1, so the walk has to stay
        // in one row and match the spans one to one.
        grid.y = grid.x;
        const std::vector<TileSpan> spans = TileSpans(grid.x, n);
        ASSERT_EQ(spans.size(), grid.x.TileCount(n)) << n;
        grid.Start(n, 1);
        size_t k = 0;
        do {
            // Ends the test before spans is indexed past its end, should the walk yield too many
            // tiles.
            ASSERT_LT(k, spans.size());
            EXPECT_EQ(spans[k].start, uint32_t(grid.x.start)) << n;
            ASSERT_EQ(spans[k].weights.size(), grid.x.length);
            for (uint32_t i = 0; i < grid.x.length; ++i)
                EXPECT_EQ(spans[k].weights[i], grid.x.TentWeight(i)) << n << " tile " << k << " pixel " << i;
            ++k;
        } while (grid.Next());
        EXPECT_EQ(k, spans.size());
    }
}

}  // namespace

}  // namespace ORV_UNITY_ID
